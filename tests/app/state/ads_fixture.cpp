/*
 * Puts GameManager on a recording bridge, fake remote values and a hand-stepped engine, with one
 * log shared by all of them. SetUp prepares the tables, the A/B group and the bridge but does not
 * call Init, so a test can first write the store or remote values that Init should find. InitGame
 * then hands over the services and starts the log, and RestartGame repeats the bridge and Init
 * steps on the same store.
 */
#include "app/state/ads_fixture.h"

#include "engine/core/node.h"

namespace statetest {

void AdsTest::SetUp() {
    StateTest::SetUp();
    PutTables();
    // The player is in A/B group 2 from the start, so the remote keys are known before Init.
    kv->SetInt("abtest_v1.4.2", 2);
    remote.log = &calls;
    MakeBridge();
}

void AdsTest::TearDown() {
    GameApplication::ResetForTests();
    StateTest::TearDown();
}

void AdsTest::MakeBridge() {
    GameApplication::ResetForTests();
    // At the first call app is still null; later calls remove the old bridge before a new one
    // takes its place.
    if (app) engine.DestroyImmediate(app->node());
    app = engine.CreateNode()->AddComponent<RecordingBridge>();
    app->log = &calls;
}

void AdsTest::InitGame() {
    GameManager::SetServices({kv.get(), &clock, &engine, &remote, nullptr, &random});
    GameManager::Init();
    // Init sends a report of its own, gt_init_info, so the log and the sent list are emptied after
    // it.
    calls.clear();
    if (app) app->sent.clear();
}

void AdsTest::RestartGame() {
    Restart();
    MakeBridge();
    InitGame();
}

void AdsTest::Wait(double seconds) {
    // Frames are 0.1 s long. Adding 0.5 rounds to the nearest frame, so a product just under a
    // whole number does not lose one: 61 s is 610 frames.
    Frames(static_cast<int>(seconds * 10 + 0.5), 0.1);
}

void AdsTest::SetRemote(std::string_view placement, std::string_view suffix, int value) {
    remote.ints[Key(placement) + std::string(suffix)] = value;
}

std::string AdsTest::Key(std::string_view placement) const {
    return "v1.4.2.2_" + std::string(placement);
}

std::function<void(bool)> AdsTest::RewardCallback() {
    return [this](bool earned) { calls.push_back(earned ? "callback true" : "callback false"); };
}

std::function<void()> AdsTest::InterstitialCallback() {
    return [this] { calls.push_back("callback"); };
}

std::vector<std::string> AdsTest::CallsFrom(size_t from) const {
    // The clamp makes a start past the end give an empty list instead of an invalid range.
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
}

}  // namespace statetest
