// The return reminders of a focus loss on a fixed local clock, and the play-time reports of
// OnlineTime on the desktop bridge, whose loop keeps running while the window is in the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include <nlohmann/json.hpp>

#include "app/online_time.h"
#include "bridge_fixture.h"
#include "core/ab_test_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

using apptest::BridgeTest;

namespace {

// Stands in for the application: each notification and each analytics event is noted in a plain
// vector first, then handed on to RecordingApplication, so the base's own recording still takes
// place.
class ReminderApplication : public apptest::RecordingApplication {
public:
    struct Reminder {
        std::string text;
        // Seconds from the call until the reminder is due, not a clock time.
        float wait;
    };
    using RecordingApplication::AddLocalNotification;
    // An override declared here hides the base's overloads of the same name, which is why the
    // using declaration above brings them back.
    void AddLocalNotification(const std::string& text, float waitSecond) override {
        reminders.push_back({text, waitSecond});
        RecordingApplication::AddLocalNotification(text, waitSecond);
    }
    // What it sent, kept past its object (quitting destroys it).
    using RecordingApplication::AnalyticsCustom;
    void AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) override {
        sent.push_back({eventName, parameters});
        RecordingApplication::AnalyticsCustom(eventName, parameters);
    }
    std::vector<Reminder> reminders;
    // Static, so the report sent while the engine shuts down can still be read once the object is
    // gone. It also outlives a single test, so StartReminders has to empty it.
    static inline std::vector<Analytics> sent;
};

// The player's zone for the test: a fixed one with daylight saving.
class LocalZone {
public:
    // TZ belongs to the whole process. The constructor keeps the old value, or an empty optional
    // if there was none, and tzset makes the C library take up the new one.
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // An unset TZ is not the same as an empty one, so a variable that did not exist before is
    // removed instead of being set to an empty text.
    ~LocalZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Turns a wall-clock time into a time_t in whatever zone is current. A LocalZone must therefore be
// in place before the call, or the result follows the machine's zone.
std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // With -1 mktime works out from the zone's rules whether daylight saving applies. A 0 would
    // read 14:00 in June as winter time and land an hour off.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Hours and minutes as seconds: H(22, 50) is 22 * 3600 + 50 * 60 = 82200.
constexpr float H(int hours, int minutes = 0) {
    return static_cast<float>(hours * 3600 + minutes * 60);
}

class ReturnRemindersTest : public BridgeTest {
protected:
    ReminderApplication* reminders = nullptr;

    // The run must exist first because the component is created on a node of its engine. The
    // static list is emptied before the component is added, so the events of an earlier test are
    // not counted.
    void StartReminders(const std::function<void(engine::KeyValueStore&)>& prefs = {}) {
        StartRun(prefs);
        ReminderApplication::sent.clear();
        reminders = engine->CreateNode()->AddComponent<ReminderApplication>();
    }
    // Reads the static list rather than the component, so it also works after Shutdown.
    std::vector<double> ReportedTimes() const {
        std::vector<double> out;
        for (const auto& a : ReminderApplication::sent)
            if (a.event == OnlineTime::kEventName) out.push_back(a.parameters["time"].get<double>());
        return out;
    }
};

}  // namespace

TEST_F(ReturnRemindersTest, TheSevenRemindersFallOnTheLocalCalendar) {
    // Comes before the case table, whose LocalTime calls already depend on the zone.
    LocalZone zone("Europe/Berlin");
    StartReminders();
    struct Case {
        const char* name;
        std::time_t now;
        // From 14:00 on 10 June, 46 h reaches 12:00 on the 12th and 76 h reaches 18:00 on the
        // 13th; the others of each group follow 48 h apart. From 02:30 the first wait of 19:30
        // ends at 22:00 the same evening, and 33:30 ends at noon on the 11th, two days after the
        // 9th.
        std::vector<float> waits;  // next day; 12:00 three times; 18:00 three times
    } cases[] = {
        {"14:00", LocalTime(2026, 6, 10, 14, 0), {86400, H(46), H(94), H(142), H(76), H(124), H(172)}},
        // The night still belongs to the day before.
        {"02:30",
         LocalTime(2026, 6, 10, 2, 30),
         {H(19, 30), H(33, 30), H(81, 30), H(129, 30), H(63, 30), H(111, 30), H(159, 30)}},
        {"23:10",
         LocalTime(2026, 6, 10, 23, 10),
         {H(22, 50), H(36, 50), H(84, 50), H(132, 50), H(66, 50), H(114, 50), H(162, 50)}},
        {"22:59",
         LocalTime(2026, 6, 10, 22, 59),
         {86400, H(37, 1), H(85, 1), H(133, 1), H(67, 1), H(115, 1), H(163, 1)}},
        // Summer time starts in the night to Sunday 29 March: every target after it is an hour nearer;
        // it ends in the night to Sunday 25 October, and the targets after that are an hour farther.
        {"14:00 before the clocks go forward",
         LocalTime(2026, 3, 27, 14, 0),
         {86400, H(45), H(93), H(141), H(75), H(123), H(171)}},
        {"02:30 before the clocks go back",
         LocalTime(2026, 10, 24, 2, 30),
         {H(19, 30), H(34, 30), H(82, 30), H(130, 30), H(64, 30), H(112, 30), H(160, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same component serves all the cases, so the reminders of the one before must go
        // first.
        reminders->reminders.clear();
        // The clock keeps its own copy of the time and does not refer back into the case table.
        reminders->SetNotificationClock([t = c.now] { return t; });
        reminders->AddCommonLocalNotifications("M", "T", "F");
        std::vector<float> waits;
        std::string texts;
        for (const auto& r : reminders->reminders) {
            waits.push_back(r.wait);
            texts += r.text;
        }
        // Exact comparison of floats is fine here: the waits are whole seconds, at most 619200,
        // which a float holds without rounding.
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(texts, "MTTTFFF");
    }
}

TEST_F(ReturnRemindersTest, EachReminderPicksOneAlternativeOfItsText) {
    StartReminders();
    // A fixed seed makes the draws, and so the outcome of the test, repeatable.
    engine::Random random(7);
    reminders->SetNotificationRandom(random);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i)
        picked.insert(reminders->getRandomString("A|||B|||C"));
    EXPECT_EQ(picked, (std::set<std::string>{"A", "B", "C"}));
    EXPECT_EQ(reminders->getRandomString("plain text"), "plain text");
    EXPECT_EQ(reminders->getRandomString(""), "");
    // A separator at the end adds an empty alternative, so both "A" and the empty text have to
    // turn up.
    picked.clear();
    for (int i = 0; i < 60; ++i)
        picked.insert(reminders->getRandomString("A|||"));
    EXPECT_EQ(picked, (std::set<std::string>{"A", ""}));

    // A new pick for every reminder of a group.
    reminders->SetNotificationClock([] { return LocalTime(2026, 6, 10, 14, 0); });
    std::set<std::string> groupTexts;
    for (int i = 0; i < 20; ++i) {
        reminders->reminders.clear();
        reminders->AddCommonLocalNotifications("M", "T1|||T2", "F");
        // Index 0 is the next-day reminder "M"; 1 to 3 are the noon group, which share the text
        // with two alternatives.
        for (size_t k = 1; k < 4; ++k)
            groupTexts.insert(reminders->reminders[k].text);
    }
    EXPECT_EQ(groupTexts, (std::set<std::string>{"T1", "T2"}));
}

TEST_F(ReturnRemindersTest, TheDesktopLogsEachReminderWithItsWait) {
    StartRun();
    StartApp();
    app->SetNotificationClock([] { return LocalTime(2026, 6, 10, 14, 0); });
    engine::LogCapture log;
    app->AddCommonLocalNotifications("See you tomorrow", "Day three", "Day four");
    EXPECT_TRUE(log.Contains("AddLocalNotification: See you tomorrow in 86400 s"));
    // No LocalZone is set here, so a clock change in the machine's zone could shift the later
    // waits. Only the start of this line is checked.
    EXPECT_TRUE(log.Contains("AddLocalNotification: Day four in"));
}

TEST_F(ReturnRemindersTest, PlayTimeIsReportedEveryThirtySecondsAndAtFocusLoss) {
    StartReminders([](engine::KeyValueStore& s) { s.SetString("app_tag", "en_gp"); });
    // 75 s hold two full intervals of 30 s; the 15 s left over are what the focus loss reports.
    Seconds(75);
    auto times = ReportedTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 30, 0.05);
    EXPECT_NEAR(times[1], 30, 0.05);
    engine->SendFocus(false);
    times = ReportedTimes();
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[2], 15, 0.05);

    // The report's parameters, in their order.
    const auto& last = ReminderApplication::sent.back().parameters;
    std::vector<std::string> keys;
    for (const auto& [key, value] : last.items())
        keys.push_back(key);
    // Compared as a vector, so the order of the keys counts as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "AppTag", "ABT"}));
    EXPECT_EQ(last["AppTag"], "en_gp");
    EXPECT_EQ(last["ABT"], ABTestManager::abtValue());

    // Ten minutes out of focus while the loop keeps running: no report, and none of it counted.
    Seconds(600);
    EXPECT_EQ(ReportedTimes().size(), 3u);
    engine->SendFocus(true);
    Seconds(31);
    times = ReportedTimes();
    ASSERT_EQ(times.size(), 4u);
    // Had the ten minutes in the background been counted, this report would be above 600.
    EXPECT_LE(times[3], 30.05);

    // Quitting reports what is left.
    Seconds(10);
    engine->Shutdown();
    // Shutdown destroyed the component, so the pointer must not be used any more; ReportedTimes
    // reads the static list.
    reminders = nullptr;
    times = ReportedTimes();
    ASSERT_EQ(times.size(), 5u);
    EXPECT_LT(times[4], 30.05);
}

TEST_F(ReturnRemindersTest, TimeMinimisedIsNotCountedEvenWithoutAFocusLoss) {
    StartReminders();
    Seconds(10);
    // Only the pause is sent, with no focus event, so the report and the stop of the count must
    // come from the pause itself.
    engine->SendPause(true);
    auto times = ReportedTimes();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 10, 0.05);
    Seconds(300);
    EXPECT_EQ(ReportedTimes().size(), 1u) << "no report while minimised";
    engine->SendPause(false);
    Seconds(31);
    times = ReportedTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_LE(times[1], 30.05) << "the minimised time is not in the next report";
}

TEST_F(ReturnRemindersTest, AFrozenWorldHoldsTheTimerButTheNextReportCoversTheWholeTime) {
    StartReminders();
    // At scale 0 the report's timer stands still, while the time it will report runs on.
    engine->time().SetTimeScale(0.f);
    Seconds(45);
    EXPECT_TRUE(ReportedTimes().empty());
    engine->time().SetTimeScale(1.f);
    // Enough for one interval of the timer. The report then holds the 45 s frozen and the 30 s
    // running, 75 together.
    Seconds(30.5);
    const auto times = ReportedTimes();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 75, 0.1);
}

TEST_F(ReturnRemindersTest, OnlineTimeJoinsTheCreationStepAfterTheAudioPlayer) {
    StartRun();
    StartApp();
    EXPECT_NE(app->node()->GetComponent<OnlineTime>(), nullptr);
}
