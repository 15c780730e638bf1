/*
 * Replaces the platform's ad and analytics bridge with one that records, and runs the game state
 * around it. The bridge, the remote settings and the ready-made callbacks share one list of short
 * text lines, so a test can check the order of events across them. Ads do not finish by
 * themselves: the bridge keeps the completion callback for the test to run. SetUp prepares tables
 * and bridge, and InitGame then starts the game and drops what start-up recorded.
 */
#include "data/state/ads_fixture.h"

#include "engine/core/node.h"

namespace statetest {

// The pointers lead into sent, so use them before another event is recorded or InitGame clears it.
std::vector<const RecordingBridge::Sent*> RecordingBridge::Events(std::string_view name) const {
    std::vector<const Sent*> out;
    for (const Sent& s : sent)
        if (s.event == name) out.push_back(&s);
    return out;
}

void RecordingBridge::ShowIncentivizedAdForTag(const std::string& tag, RewardCompleted completed) {
    Write("rewarded " + tag);
    // There is one slot, so showing a second ad replaces a callback that has not been run.
    pendingReward = std::move(completed);
}

void RecordingBridge::ShowInterstitialAd(InterstitialCompleted completed) {
    Write("interstitial");
    pendingInterstitial = std::move(completed);
}

void RecordingBridge::ShowBanner(bool isTop) {
    Write(isTop ? "banner top" : "banner bottom");
}

void RecordingBridge::HideBanner() {
    Write("hide banner");
}

void RecordingBridge::ShowNativeAd(int pixelY) {
    Write("native " + std::to_string(pixelY));
}

void RecordingBridge::HideNativeAd() {
    Write("hide native");
}

void RecordingBridge::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    GameApplication::SetKeyValue2NativeCode(key, value);
    Write("value " + key + "=" + value);
}

void RecordingBridge::AnalyticsCustom(const std::string& eventName, const AnalyticsParams& parameters) {
    // The bridge's own technical events (play time, device) do not come through the envelope.
    if (eventName == "Event_GameRunTime" || eventName == "host_system_info") return;
    // The full event is kept here, while the line written below is only a summary.
    sent.push_back({eventName, parameters, {}});
    if (eventName.rfind("gt_ad_", 0) != 0) {
        Write(eventName);
        return;
    }
    // With position "shop" and result "ok", gt_ad_show becomes "show shop ok". A gt_ad_ name not
    // in this table keeps its full name.
    static const std::pair<std::string_view, std::string_view> kShort[] = {{"gt_ad_button_show", "button"},
                                                                           {"gt_ad_button_click", "click"},
                                                                           {"gt_ad_click", "adclick"},
                                                                           {"gt_ad_show", "show"},
                                                                           {"gt_ad_show_end", "end"}};
    std::string line = eventName;
    for (const auto& [name, brief] : kShort)
        if (eventName == name) line = std::string(brief);
    line += " " + parameters.value("ad_position", std::string());
    // A result that is present must be a string, or get throws.
    if (parameters.contains("result")) line += " " + parameters["result"].get<std::string>();
    Write(line);
}

void RecordingBridge::AnalyticsCustomWithEventToken(const std::string& eventName,
                                                    const std::string& eventToken) {
    sent.push_back({eventName, std::nullopt, eventToken});
    Write("token " + eventName + " " + eventToken);
}

void AdsTest::SetUp() {
    StateTest::SetUp();
    PutTables();
    // The player is in A/B group 2 from the start, so the remote keys are known before Init.
    kv->SetInt("abtest_v1.4.2", 2);
    remote.log = &calls;
    MakeBridge();
}

void AdsTest::TearDown() {
    GameApplication::ResetInstanceForTests();
    StateTest::TearDown();
}

void AdsTest::MakeBridge() {
    // The old instance is dropped and its node destroyed at once, before the new bridge is added.
    GameApplication::ResetInstanceForTests();
    if (app) engine.DestroyImmediate(app->node());
    app = engine.CreateNode()->AddComponent<RecordingBridge>();
    app->log = &calls;
}

void AdsTest::InitGame() {
    GameManager::SetServices({kv.get(), &clock, &engine, &remote, nullptr, &random});
    GameManager::Init();
    // Cleared after Init, so tests see only what they cause themselves.
    calls.clear();
    if (app) app->sent.clear();
}

void AdsTest::RestartGame() {
    Restart();
    MakeBridge();
    InitGame();
}

void AdsTest::Wait(double seconds) {
    // Ten frames per second, rounded to the nearest: 0.25 seconds gives 3 frames.
    Frames(static_cast<int>(seconds * 10 + 0.5), 0.1);
}

void AdsTest::SetRemote(std::string_view placement, std::string_view suffix, int value) {
    remote.ints[Key(placement) + std::string(suffix)] = value;
}

std::string AdsTest::Key(std::string_view placement) const {
    // The last 2 is the A/B group stored in SetUp, so the two must change together.
    return "v1.4.2.2_" + std::string(placement);
}

std::function<void(bool)> AdsTest::RewardCallback() {
    return [this](bool earned) { calls.push_back(earned ? "callback true" : "callback false"); };
}

std::function<void()> AdsTest::InterstitialCallback() {
    return [this] { calls.push_back("callback"); };
}

std::vector<std::string> AdsTest::CallsFrom(size_t from) const {
    // A start beyond the end is clamped and gives an empty list.
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
}

}  // namespace statetest
