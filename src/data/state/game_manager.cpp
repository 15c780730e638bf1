// GameManager: services, start-up, the time base and the reports.
#include "data/state/game_manager.h"

#include <algorithm>

#include "core/ab_test_manager.h"
#include "data/state/analytics_reports.h"
#include "data/state/game_platform.h"
#include "data/state/game_reports.h"
#include "data/state/local_clock.h"
#include "data/state/theme_manager.h"
#include "data/state/time_base.h"
#include "data/tables/config_manager.h"
#include "data/tables/main_template.h"
#include "data/tables/signin_template.h"
#include "data/tables/string_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/random.h"
#include "engine/services/key_value_store.h"

namespace {

struct State {
    GameManager::Services services;
    bool initialized = false;
    std::vector<std::function<void()>> resets;
};

// The player state lives for the process; its first use adds the reset, which takes the managers
// made on it (AtResetForTests) along.
State& S() {
    static State s;
    static engine::ProcessResetOnce once;
    once.Arm([] { GameManager::ResetForTests(); });
    return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The reported names, by the enumerations' values.
constexpr std::string_view kGuideNames[] = {"",         "trialstick",   "getstick",       "buystick",
                                            "usestick", "upgradestick", "clickchallenge", "clicknewyear"};

template <size_t N>
std::string_view NameOf(const std::string_view (&names)[N], int id) {
    return id > 0 && id < static_cast<int>(N) ? names[id] : std::string_view{};
}

constexpr std::string_view kButtonNames[] = {
    "",          "signin",     "task",         "weapon",    "motor",        "rate_unlike",
    "rate_like", "redeemcode", "ceremony",     "challenge", "challengenow", "newyear",
    "airdrop",   "trackset",   "trackcollect", "copyQQ",    "homefb",       "fbcollect"};

}  // namespace

void GameManager::SetServices(const Services& services) {
    S().services = services;
}

void GameManager::AtResetForTests(std::function<void()> reset) {
    S().resets.push_back(std::move(reset));
}

void GameManager::ResetForTests() {
    std::vector<std::function<void()>> resets;
    resets.swap(S().resets);
    for (auto& reset : resets)
        reset();
    GamePlatform::Installed().Unfollow();
    S() = State{};
    config = nullptr;
    firstLaunchTicks = 0;
    justClickFacebookFansUrl = false;
    sSigninTimes = 0;
    sNextSigninTime = 0;
    sNeedRealNameVerified = false;
    onCoinChanged.Clear();
    onGemChanged.Clear();
    onFlagChanged.Clear();
    onSensitivityChanged.Clear();
    onSignin.Clear();
    onRealNameVerifiedStateChanged.Clear();
    AdsCIs.clear();
    sLastPlayAdsTag = eAdsTag::none;
    sLastInterstitialAdTime = 0;
    sLastNativeAdTime = 0;
    sNativeAdShowed = false;
}

PlayerStore GameManager::store() {
    if (S().services.store) return PlayerStore(S().services.store);
    engine::Engine* current = engine::Engine::Current();
    return PlayerStore(current ? engine::KeyValueStore::Of(*current) : nullptr);
}

const LocalClock& GameManager::clock() {
    static const SystemLocalClock device;
    return S().services.clock ? *S().services.clock : device;
}

GamePlatform& GameManager::platform() {
    return S().services.platform ? *S().services.platform : GamePlatform::Installed();
}

GameReports& GameManager::reports() {
    static AnalyticsReports analytics;
    return S().services.reports ? *S().services.reports : analytics;
}

engine::Engine* GameManager::engine() {
    return S().services.engine ? S().services.engine : engine::Engine::Current();
}

engine::Random& GameManager::random() {
    return S().services.random ? *S().services.random : engine::GlobalRandom();
}

bool GameManager::initialized() {
    return S().initialized;
}

bool GameManager::CheckInitialized(std::string_view who) {
    if (S().initialized && config) return true;
    LOG_ERROR("state") << who << " used before GameManager::Init set the active configuration";
    return false;
}

void GameManager::Init() {
    if (S().initialized) {
        LOG_WARN("state") << "GameManager::Init runs once per process; this call is ignored";
        return;
    }
    GamePlatform& bridge = platform();
    PlayerStore saved = store();

    // 1. The edition that may not say "game" says "match": only the rows in memory change.
    if (bridge.removeGameCharacters()) {
        ConfigManager::Initialize();
        for (StringTemplate* row : StringTemplate::Dic())
            ReplaceAll(row->text, "游戏", "比赛");
    }

    // 2. The first launch is written once and never again.
    if (!saved.HasKey("firstLaunchTicks")) saved.SetTime("firstLaunchTicks", nowTicks());
    firstLaunchTicks = saved.GetTime("firstLaunchTicks", 0);

    // 3. The A/B group of this version: drawn once, 2:1:1:1.
    ABTestManager::SetWithWeights({2, 1, 1, 1});

    // 4. The active main row (loads the tables when they are not yet).
    config = MainTemplate::ActiveRow(bridge.mainTemplateKey());
    if (!config) LOG_ERROR("state") << "no main configuration row: balances and managers stay unavailable";

    // 5. Sign-in: a count beyond a table that shrank reads as its size; the store keeps its value
    // until the next sign-in writes one.
    sNextSigninTime = saved.GetTime("__next_signin_time__", 0);
    const int rows = static_cast<int>(SigninTemplate::Lis().size());
    sSigninTimes = std::clamp(saved.GetInt("__signin__times__", 0), 0, rows);

    // The managers may be made from here on (the later steps create ThemeManager).
    S().initialized = true;

    // 6. The ad pacing table.
    InitAdsControlInformation();

    // 7, 8. Remote values that arrive later apply from then on; a click on an ad is credited to the
    // placement that started the last one.
    if (!GamePlatform::Installed().Follow([] { InitAdsControlInformation(); }, [] { OnADWasClicked(); }))
        LOG_DEBUG("state") << "no application object: late remote values and ad clicks are not followed";

    // 9. Nothing of its own. The envelope reads the campaign's progress: the campaign exists from here
    // on, also where no report goes out.
    if (config) ThemeManager::Instance();
    Track("gt_init_info");
}

int64_t GameManager::nowTicks() {
    return clock().NowTicks();
}
int64_t GameManager::nowTime() {
    return time_base::Seconds(nowTicks());
}
int GameManager::nowDay() {
    return time_base::DayNumber(nowTicks());
}
int64_t GameManager::nextDay00Time() {
    return time_base::NextMidnightSeconds(nowTicks());
}
bool GameManager::isPlayIn24hours() {
    return nowTicks() - firstLaunchTicks < time_base::kTicksPerDay;
}

void GameManager::TrackGetCoins(std::string_view coinType, std::string_view method, int count, int left) {
    reports().TrackGetCoins(coinType, method, count, left);
}

void GameManager::TrackCostCoins(std::string_view coinType, std::string_view method, int count, int left) {
    reports().TrackCostCoins(coinType, method, count, left);
}

void GameManager::TrackGuide(eTrackGuideType step) {
    const int id = static_cast<int>(step);
    reports().TrackGuide(id, NameOf(kGuideNames, id));
}

void GameManager::TrackClickButton(eTrackClickButtonType button) {
    const int id = static_cast<int>(button);
    reports().TrackClickButton(id, NameOf(kButtonNames, id));
}
