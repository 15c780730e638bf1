// The cloud client against the loopback store: the body of every operation, what each operation
// makes of the store's replies, the store's refusal of another player's id, a missing token, the
// debug address, and the preference object's save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud_fixture.h"
#include "engine/core/log.h"

using engine::LogLevel;
using nlohmann::json;
using Quillarbor::ZPCloud;
using Quillarbor::ZPCloudArchive;
using Quillarbor::ZPLocalPrefs;
using sdktest::CloudTest;
using sdktest::Heard;
using sdktest::HeardOk;

namespace {

// A record as a game would store it. Its type name doubles as the store path: the typed calls,
// which take no path, send "path":"PlayerRecord".
struct PlayerRecord {
    static constexpr std::string_view kTypeName = "PlayerRecord";
    std::string name;
    int score = 0;
    bool operator==(const PlayerRecord&) const = default;
    // The generated reader requires both members and throws when one is missing or the JSON is not
    // an object, which is how a stored 7 fails to become a record.
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(PlayerRecord, name, score)
};

// Stored as a number; anything else under its path cannot be read as one.
struct Level {
    // The typed read looks under this path, so a test can plant a wrong value there with a plain
    // SetField on "Level".
    static constexpr std::string_view kTypeName = "Level";
    int value = 0;
};

// Counts the errors whose text begins with the prefix that nlohmann::json gives its exception
// messages; rfind with position 0 tests the start of the text only. A count of 1 shows that a bad
// value was reported, and reported once.
int ExceptionLines(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& r : log.records())
        n += r.level == LogLevel::Error && r.message.rfind("[json.exception.", 0) == 0;
    return n;
}

}  // namespace

namespace Quillarbor {
// The specialization must stand in the template's own namespace and before the first typed call on
// Level, or the general conversion would be instantiated for it.
template <>
struct ZPCloudValue<Level> {
    static nlohmann::ordered_json ToJson(const Level& level) { return level.value; }
    // Throws for a value that is not a number, such as the text "seven".
    static Level FromJson(const nlohmann::json& json) { return Level{json.get<int>()}; }
};
}  // namespace Quillarbor

namespace {

class CloudBodyTest : public CloudTest {};

TEST_F(CloudBodyTest, EveryOperationSendsTheBaseMembersThenItsOwnToItsAddress) {
    const PlayerRecord record{"Rika", 42};
    struct Case {
        const char* name;
        // Starts one operation and calls the given function when its answer arrives, whatever the
        // answer says.
        std::function<void(std::function<void()>)> run;
        const char* path;
        // The rest of the body after the shared base: it begins with a comma and closes the
        // object.
        const char* body;
    };
    // Left without its closing brace, so that each case can add its tail. For DeleteField the
    // whole becomes {"namespace":"race","app_id":"app-7","id":"u-1","path":"best"}, which differs
    // from a SetField to the same address only by having no value.
    const std::string base = R"({"namespace":"race","app_id":"app-7","id":"u-1")";
    const std::string prefsBase = R"({"namespace":"","app_id":"app-7","id":"u-1")";
    // Adapts the plain completion to the callback of a write and drops the result, since just the
    // request is checked here. The completion is copied, because the callback runs after this
    // lambda has returned.
    auto ok = [](std::function<void()> done) { return [done](bool) { done(); }; };
    auto value = [](std::function<void()> done) {
        return [done](bool, const std::optional<json>&) { done(); };
    };
    const std::vector<Case> cases = {
        {"AddObject", [&](auto done) { ZPCloudArchive::AddObject("race", record, ok(done)); }, "save",
         R"(,"value":{"name":"Rika","score":42}})"},
        {"SetSingleObject", [&](auto done) { ZPCloudArchive::SetSingleObject("race", record, ok(done)); },
         "save", R"(,"path":"PlayerRecord","value":{"name":"Rika","score":42}})"},
        {"GetSingleObjectOfT",
         [&](auto done) {
             ZPCloudArchive::GetSingleObject<PlayerRecord>(
                 "race", [done](bool, const std::optional<PlayerRecord>&) { done(); });
         },
         "retrieve", R"(,"path":"PlayerRecord"})"},
        {"GetSingleObjectByPath",
         [&](auto done) {
             ZPCloudArchive::GetSingleObject("race", "best",
                                             [done](bool, const std::optional<std::string>&) { done(); });
         },
         "retrieve", R"(,"path":"best"})"},
        {"DeleteSingleObject",
         [&](auto done) { ZPCloudArchive::DeleteSingleObject<PlayerRecord>("race", ok(done)); }, "save",
         R"(,"path":"PlayerRecord"})"},
        {"SetField", [&](auto done) { ZPCloudArchive::SetField("race", "best", 12, ok(done)); }, "save",
         R"(,"path":"best","value":12})"},
        {"SetFieldText",
         [&](auto done) { ZPCloudArchive::SetField<std::string>("race", "nick", "Rika", ok(done)); }, "save",
         R"(,"path":"nick","value":"Rika"})"},
        {"GetField", [&](auto done) { ZPCloudArchive::GetField("race", "best", value(done)); }, "retrieve",
         R"(,"path":"best"})"},
        {"PushField", [&](auto done) { ZPCloudArchive::PushField("race", "laps", 3, ok(done)); }, "push",
         R"(,"path":"laps","value":3})"},
        {"DeleteFieldHasNoValue", [&](auto done) { ZPCloudArchive::DeleteField("race", "best", ok(done)); },
         "save", R"(,"path":"best"})"},
        {"QueryShortest",
         [&](auto done) {
             // The shortest form gives the limit alone; the path goes out empty, the order
             // ascending and the start at 0.
             ZPCloudArchive::Query<PlayerRecord>(
                 "race", "score", 10,
                 [done](bool, const std::optional<std::vector<PlayerRecord>>&) { done(); });
         },
         "query_namespace", R"(,"path":"","order_by":"score","desc":false,"start_at":0,"limit":10})"},
        {"QueryWithoutPath",
         [&](auto done) {
             // The two numbers are the start and then the limit: 5 and 20 go out as start_at 5 and
             // limit 20.
             ZPCloudArchive::Query<PlayerRecord>(
                 "race", "score", true, 5, 20,
                 [done](bool, const std::optional<std::vector<PlayerRecord>>&) { done(); });
         },
         "query_namespace", R"(,"path":"","order_by":"score","desc":true,"start_at":5,"limit":20})"},
        {"QueryWithPath",
         [&](auto done) {
             // Here the second string is the path and the third the member to order by; without a
             // path the second string is the member.
             ZPCloudArchive::Query<PlayerRecord>(
                 "race", "PlayerRecord", "score", true, 1, 3,
                 [done](bool, const std::optional<std::vector<PlayerRecord>>&) { done(); });
         },
         "query_namespace",
         R"(,"path":"PlayerRecord","order_by":"score","desc":true,"start_at":1,"limit":3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that index 0 is this operation's request and a size of 1
        // proves it sent nothing else.
        sent.clear();
        bool done = false;
        c.run([&done] { done = true; });
        // Waits for the answer before the next case, because the callback writes to a local of
        // this round.
        ASSERT_TRUE(Pump([&] { return done; }));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].url, server.Url(std::string("/api/velmstore/v2/") + c.path));
        // Compared as text, so the order of the members counts as well as their values.
        EXPECT_EQ(Body(0), base + c.body);
        const engine::HttpHeaders headers{{"Content-Type", "application/json"}, {"token", "tok-u1"}};
        EXPECT_EQ(sent[0].headers, headers);
    }
}

// All five calls are made before any frame is run, and the checks below find each request by its
// place in that order. The first two carry u-2 in the body although another player is signed in:
// the client passes the given id on and leaves the ruling to the store.
TEST_F(CloudBodyTest, TheByUserFormsNameTheGivenIdAndThePreferencesTheirOwnPath) {
    int done = 0;
    ZPCloudArchive::SetFieldByUser("race", "u-2", "best", 5, [&](bool) { ++done; });
    ZPCloudArchive::GetFieldByUser("race", "u-2", "best", [&](bool, const std::optional<json>&) { ++done; });
    ZPLocalPrefs::ToData()["music"] = false;
    Cloud().GetLocalPrefs(true, [&](bool, const std::optional<json>&) { ++done; });
    Cloud().GetLocalPrefs(false, [&](bool, const std::optional<json>&) { ++done; });
    Cloud().SaveLocalPrefs([&](bool) { ++done; });
    // The callbacks count into a local, so all five must have run before the test may end.
    ASSERT_TRUE(Pump([&] { return done == 5; }));
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(Body(0), R"({"namespace":"race","app_id":"app-7","id":"u-2","path":"best","value":5})");
    EXPECT_EQ(Body(1), R"({"namespace":"race","app_id":"app-7","id":"u-2","path":"best"})");
    // Again without the closing brace: a read adds just that, the save adds the value first.
    const std::string prefs =
        R"({"namespace":"","app_id":"app-7","id":"u-1","path":"ZPLocalPrefsCBEE640E2E7BB96B")";
    EXPECT_EQ(Body(2), prefs + "}");
    EXPECT_EQ(Body(3), Body(2)) << "isCover changes nothing";
    EXPECT_EQ(sent[3].url, sent[2].url);
    EXPECT_EQ(Body(4), prefs + R"(,"value":{"music":false}})");
}

TEST_F(CloudBodyTest, InDebugModeTheRequestsGoToTheTestStore) {
    bridge->debugFlag = true;
    HeardOk saved;
    Cloud().DeleteField("race", "best", saved.Callback());
    // Waits for an answer of either kind; the address is what matters here, not whether the delete
    // worked.
    ASSERT_TRUE(Pump([&] { return saved.calls > 0; }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, std::string(sdktest::kCloudTestApi) + "/api/velmstore/v2/save");
}

TEST_F(CloudTest, WithoutTokenNothingIsSentAndTheCallerHearsFalseAtOnce) {
    // The fixture's player loses the token only; the ids stay, so the refusal can have no other
    // cause.
    bridge->native.erase("zp_user_token");
    engine::LogCapture log;
    HeardOk saved;
    Heard<json> read;
    Cloud().SetField("race", "best", 1, saved.Callback());
    Cloud().GetField("race", "best", read.Callback());
    // Checked before any frame has run, which shows that the callbacks ran inside the calls
    // themselves.
    EXPECT_EQ(saved.calls, 1);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(read.calls, 1);
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.value);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "token is null! "));
    // The condition never holds, so this only lets frames pass, giving a late request or a second
    // callback the chance to show itself.
    Pump([] { return false; }, 5);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(saved.calls, 1);
}

// Unlike a missing token, missing ids do not stop the request: both members stay in the body with
// null as their value, and the answer comes from the store.
TEST_F(CloudTest, MissingIdsAreLoggedAndSentAsNull) {
    bridge->native.erase("zp_user_id");
    bridge->native.erase("zp_app_id");
    engine::LogCapture log;
    HeardOk saved;
    Cloud().DeleteField("race", "best", saved.Callback());
    ASSERT_TRUE(Pump([&] { return saved.calls > 0; }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "user id is null! "));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "app id is null! "));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Body(0), R"({"namespace":"race","app_id":null,"id":null,"path":"best"})");
    EXPECT_FALSE(saved.ok) << "the store takes no value without its owner";
}

TEST_F(CloudTest, BeforeInitNothingIsSent) {
    ZPCloud::ResetForTests();
    HeardOk saved;
    engine::LogCapture log;
    // No frame is run after this call, so the single false has to come from within it.
    ZPCloudArchive::DeleteField("race", "best", saved.Callback());
    EXPECT_EQ(saved.calls, 1);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Init has not run"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(CloudTest, InitIsLoggedAndTheObjectNamed) {
    // The capture must be open before Init runs, or the line it looks for would be missed.
    engine::LogCapture log;
    ZPCloudArchive::Init(bridge);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ZPCloud Init imp"));
    EXPECT_EQ(Cloud().node()->name(), ZPCloud::kObjectName);
}

// The steps build on one store and their order matters: read an empty path, write and read back,
// read a wrong type, delete twice, read the empty path again. For an empty path the forms differ:
// GetField reports true with no value, while the typed read and the text read report false.
TEST_F(CloudTest, RepliesMapToWhatEachOperationHandsBack) {
    const PlayerRecord record{"Rika", 42};
    Heard<json> field;
    Heard<PlayerRecord> object;
    Heard<std::string> text;
    Heard<Level> level;
    // Waits for the first answer in any kind of outcome. It goes by the call count, so an outcome
    // used a second time has to be reset first; otherwise the old count would end the wait at
    // once.
    auto settle = [&](auto& heard) { ASSERT_TRUE(Pump([&] { return heard.calls > 0; })); };

    // A path that holds nothing.
    Cloud().GetField("race", "PlayerRecord", field.Callback());
    settle(field);
    EXPECT_TRUE(field.ok);
    EXPECT_FALSE(field.value);
    Cloud().GetSingleObject<PlayerRecord>("race", object.Callback());
    settle(object);
    EXPECT_FALSE(object.ok);
    EXPECT_FALSE(object.value);
    Cloud().GetSingleObject("race", "PlayerRecord", text.Callback());
    settle(text);
    EXPECT_FALSE(text.ok);
    EXPECT_FALSE(text.value);

    // A value held.
    HeardOk saved;
    Cloud().SetSingleObject("race", record, saved.Callback());
    settle(saved);
    EXPECT_TRUE(saved.ok);
    object = {};
    Cloud().GetSingleObject<PlayerRecord>("race", object.Callback());
    settle(object);
    EXPECT_TRUE(object.ok);
    EXPECT_EQ(object.value, record);
    text = {};
    Cloud().GetSingleObject("race", "PlayerRecord", text.Callback());
    settle(text);
    EXPECT_TRUE(text.ok);
    // Parsed before comparing, so spacing and member order in the text don't matter. An absent
    // text is read as JSON null, which fails the comparison instead of throwing.
    EXPECT_EQ(json::parse(text.value.value_or("null")), json(record));

    // A value that is not a T: one exception line.
    saved = {};
    Cloud().SetField<std::string>("race", "Level", "seven", saved.Callback());
    settle(saved);
    // Opened after the write, so that only lines from the read are counted.
    engine::LogCapture log;
    Cloud().GetSingleObject<Level>("race", level.Callback());
    settle(level);
    EXPECT_FALSE(level.ok);
    EXPECT_FALSE(level.value);
    EXPECT_EQ(ExceptionLines(log), 1);

    // Deleting leaves nothing; deleting nothing still counts as done.
    for (int round = 0; round < 2; ++round) {
        // The first round removes the record, the second finds nothing there, and both must report
        // true.
        saved = {};
        Cloud().DeleteSingleObject<PlayerRecord>("race", saved.Callback());
        settle(saved);
        EXPECT_TRUE(saved.ok);
    }
    field = {};
    Cloud().GetField("race", "PlayerRecord", field.Callback());
    settle(field);
    EXPECT_TRUE(field.ok);
    EXPECT_FALSE(field.value);
}

// Each player holds one value under the same path, so three sign-ins fill the list that the
// queries read.
TEST_F(CloudTest, QueryListsEveryPlayersValueOrReportsFalse) {
    const std::vector<PlayerRecord> players = {{"Ayo", 30}, {"Bea", 50}, {"Cid", 10}};
    for (size_t i = 0; i < players.size(); ++i) {
        SignIn("u-" + std::to_string(i + 1), "tok-u" + std::to_string(i + 1));
        HeardOk saved;
        Cloud().SetSingleObject("race", players[i], saved.Callback());
        ASSERT_TRUE(Pump([&] { return saved.calls > 0; }));
        ASSERT_TRUE(saved.ok);
    }
    Heard<std::vector<PlayerRecord>> top;
    // Descending from 0 with a limit of 2: of 30, 50 and 10 this gives Bea with 50, then Ayo with
    // 30, and leaves out Cid.
    ZPCloudArchive::Query<PlayerRecord>("race", "score", true, 0, 2, top.Callback());
    ASSERT_TRUE(Pump([&] { return top.calls > 0; }));
    EXPECT_TRUE(top.ok);
    EXPECT_EQ(top.value, (std::vector<PlayerRecord>{{"Bea", 50}, {"Ayo", 30}}));

    // One value that is not a record spoils the list.
    HeardOk saved;
    // The last sign-in was u-3, so the number replaces Cid's record. The limit of 10 below takes
    // in all three values, and the one that cannot be read costs the caller the two good ones as
    // well.
    Cloud().SetField("race", "PlayerRecord", 7, saved.Callback());
    ASSERT_TRUE(Pump([&] { return saved.calls > 0; }));
    engine::LogCapture log;
    Heard<std::vector<PlayerRecord>> spoiled;
    ZPCloudArchive::Query<PlayerRecord>("race", "score", 10, spoiled.Callback());
    ASSERT_TRUE(Pump([&] { return spoiled.calls > 0; }));
    EXPECT_FALSE(spoiled.ok);
    EXPECT_FALSE(spoiled.value);
    EXPECT_EQ(ExceptionLines(log), 1);

    // A failed request.
    server.Script("/api/velmstore/v2/query_namespace", 200, R"({"code":500,"msg":"busy"})");
    // The scripted reply has HTTP status 200 and the code 500 in its body, so the failure must be
    // recognised from the body.
    Heard<std::vector<PlayerRecord>> failed;
    ZPCloudArchive::Query<PlayerRecord>("race", "score", 10, failed.Callback());
    ASSERT_TRUE(Pump([&] { return failed.calls > 0; }));
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.value);
}

TEST_F(CloudTest, TheStoreRefusesAnotherPlayersIdAndTheCallerSeesFalse) {
    HeardOk mine;
    Cloud().SetField("race", "best", 12, mine.Callback());
    ASSERT_TRUE(Pump([&] { return mine.calls > 0; }));
    EXPECT_TRUE(mine.ok);
    // From here the token is that of u-2 while the calls below name u-1, the mismatch the store
    // has to catch.
    SignIn("u-2", "tok-u2");
    HeardOk theirs;
    ZPCloudArchive::SetFieldByUser("race", "u-1", "best", 99, theirs.Callback());
    Heard<json> read;
    ZPCloudArchive::GetFieldByUser("race", "u-1", "best", read.Callback());
    // Both requests are in flight together and write to locals, so both answers are awaited.
    ASSERT_TRUE(Pump([&] { return theirs.calls > 0 && read.calls > 0; }));
    EXPECT_FALSE(theirs.ok);
    EXPECT_FALSE(read.ok);
    // A refused read hands the store's reply to the caller as the value, with ok false; so a value
    // alone does not prove success. It is asserted first because the next check dereferences it.
    ASSERT_TRUE(read.value);
    EXPECT_EQ((*read.value)["code"], testsupport::GameApiServer::kCloudNotOwner);

    // The owner's value is untouched.
    SignIn("u-1", "tok-u1");
    Heard<json> own;
    Cloud().GetField("race", "best", own.Callback());
    ASSERT_TRUE(Pump([&] { return own.calls > 0; }));
    EXPECT_TRUE(own.ok);
    // Still 12, so the refused write of 99 changed nothing.
    EXPECT_EQ(own.value, json(12));
}

class LocalPrefsTest : public CloudTest {
protected:
    // Counts the saves that reached the server, failed ones included, so a call answered without a
    // request leaves it unchanged.
    int Saves() const { return static_cast<int>(server.requests("/api/velmstore/v2/save").size()); }
    // Runs one save through to its answer. Tests that look at the moment before the answer call
    // SaveLocalPrefs directly.
    HeardOk Save() {
        HeardOk heard;
        Cloud().SaveLocalPrefs([&heard](bool ok) {
            ++heard.calls;
            heard.ok = ok;
        });
        EXPECT_TRUE(Pump([&] { return heard.calls > 0; }));
        return heard;
    }
    // Reads the preferences back from the store, not from the local object. Nothing stored gives
    // JSON null, which differs from a stored empty object.
    json Stored() {
        Heard<json> read;
        Cloud().GetLocalPrefs(false, read.Callback());
        EXPECT_TRUE(Pump([&] { return read.calls > 0; }));
        return read.value.value_or(json());
    }
};

TEST_F(LocalPrefsTest, AnUnchangedSaveSendsNothingAndAnswersTrueAtOnce) {
    ZPLocalPrefs::ToData()["sound"] = true;
    EXPECT_TRUE(Save().ok);
    HeardOk again;
    Cloud().SaveLocalPrefs(again.Callback());
    // No frame has run since the call, so the answer cannot have come from the server.
    EXPECT_EQ(again.calls, 1) << "answered inside the call";
    EXPECT_TRUE(again.ok);
    Pump([] { return false; }, 5);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(Stored(), (json{{"sound", true}}));
}

// With nothing saved yet in this run there is no earlier text to match, so even "{}" counts as a
// change. The stored value must be an object, not the null that Stored gives for an empty path.
TEST_F(LocalPrefsTest, TheFirstSaveOfARunSendsEvenAnEmptyObject) {
    EXPECT_EQ(ZPLocalPrefs::ToJson(), "{}");
    EXPECT_TRUE(Save().ok);
    EXPECT_EQ(Saves(), 1);
    EXPECT_EQ(Stored(), json::object());
}

TEST_F(LocalPrefsTest, AFailedSaveIsSentAgainByTheNextCall) {
    ZPLocalPrefs::ToData()["sound"] = false;
    server.Script("/api/velmstore/v2/save", 200, R"({"code":500,"msg":"busy"})");
    EXPECT_FALSE(Save().ok);
    // The failed text is not remembered as saved; if it were, the next call would find no change
    // and send nothing.
    EXPECT_FALSE(Cloud().lastData());
    server.Unscript("/api/velmstore/v2/save");
    EXPECT_TRUE(Save().ok);
    // The failed attempt and the repeated one. The third call below finds the data unchanged and
    // adds none.
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(Stored(), (json{{"sound", false}}));
    EXPECT_TRUE(Save().ok);
    EXPECT_EQ(Saves(), 2);
}

TEST_F(LocalPrefsTest, AnEditMadeWhileASaveIsInFlightGoesOutWithTheNext) {
    ZPLocalPrefs::ToData()["sound"] = true;
    HeardOk first;
    Cloud().SaveLocalPrefs(first.Callback());
    // Edited before any frame has run, so the first save is still unanswered.
    ZPLocalPrefs::ToData()["music"] = false;
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }));
    EXPECT_TRUE(first.ok);
    // What is remembered is the text that was sent, not the object as it stands when the answer
    // comes. Otherwise the next save would see no difference and the music setting would never
    // reach the store.
    EXPECT_EQ(Cloud().lastData(), R"({"sound":true})");
    EXPECT_EQ(Stored(), (json{{"sound", true}}));
    EXPECT_TRUE(Save().ok);
    EXPECT_EQ(Saves(), 2);
    EXPECT_EQ(Stored(), (json{{"sound", true}, {"music", false}}));
}

}  // namespace
