// The return reminders of a focus loss: seven local notifications on the player's calendar. Targets
// go through mktime, so a daylight-saving change between now and the target moves the wait, not the
// hour the reminder shows at.
#include <cmath>
#include <ctime>
#include <vector>

#include "app/zp_application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace {

// Seconds from now to hour:00 on the day dayOffset days after today, local time.
float WaitUntil(std::time_t now, const std::tm& today, int dayOffset, int hour) {
    std::tm target = today;
    target.tm_mday += dayOffset;
    target.tm_hour = hour;
    target.tm_min = 0;
    target.tm_sec = 0;
    target.tm_isdst = -1;  // whichever offset holds on that day
    const std::time_t when = std::mktime(&target);
    return static_cast<float>(std::trunc(std::difftime(when, now)));
}

}  // namespace

std::string ZPApplication::getRandomString(const std::string& text) {
    std::vector<std::string> pieces;
    const std::string_view separator = kRandomStringSeparator;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    engine::Random& random = notificationRandom_ ? *notificationRandom_ : engine::GlobalRandom();
    return pieces[static_cast<size_t>(random.Range(0, static_cast<int>(pieces.size())))];
}

void ZPApplication::AddCommonLocalNotifications(const std::string& morrowMsg, const std::string& day357Msg,
                                                const std::string& day468Msg) {
    const std::time_t now = notificationClock_ ? notificationClock_() : std::time(nullptr);
    std::tm today{};
    if (!localtime_r(&now, &today)) {
        LOG_ERROR("app") << "return reminders: the local time of " << static_cast<long long>(now)
                         << " is unknown; none scheduled";
        return;
    }
    const int hour = today.tm_hour;
    // Before 6 the night still belongs to the day before.
    const bool night = hour < 6;

    float morrowWait = 86400.f;
    if (night)
        morrowWait = WaitUntil(now, today, 0, 22);
    else if (hour == 23)
        morrowWait = WaitUntil(now, today, 1, 22);
    AddLocalNotification(getRandomString(morrowMsg), morrowWait);

    for (int day : {2, 4, 6})
        AddLocalNotification(getRandomString(day357Msg), WaitUntil(now, today, night ? day - 1 : day, 12));
    for (int day : {3, 5, 7})
        AddLocalNotification(getRandomString(day468Msg), WaitUntil(now, today, night ? day - 1 : day, 18));
}
