#pragma once
// The exchange and New-Year popups on the race scene's popup layer, opened as the home page's buttons
// open them, on a local clock the test sets, with a New-Year row the test may replace (the packaged row
// is put back afterwards).
#include <cstdint>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "data/tables/main_template.h"
#include "data/tables/newyear_lottery_template.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/custom_button.h"

namespace eventtest {

class TestClock : public LocalClock {
public:
    int64_t ticks = time_base::TicksOf(2026, 6, 10, 12, 0, 0);
    int64_t NowTicks() const override { return ticks; }
    int64_t seconds() const { return ticks / 10000000; }
    void Advance(int s) { ticks += int64_t{s} * 10000000; }
};

class EventPanelTest : public racetest::PanelSceneTest {
protected:
    TestClock clock;
    NewyearLotteryTemplate fixtureRow;
    NewyearLotteryTemplate* packagedRow = nullptr;

    void SetUp() override {
        PanelSceneTest::SetUp();
        GameManager::SetServices({nullptr, &clock, nullptr, nullptr, nullptr, nullptr});
    }
    void TearDown() override {
        if (packagedRow && GameManager::config) GameManager::config->newyearLottery = packagedRow;
        packagedRow = nullptr;
        PanelSceneTest::TearDown();
    }

    // The packaged New-Year row with another most and cooldown, for the rest of the run.
    void UseNewyearRow(int maxChallengeTimes, int challengeCooldown) {
        ASSERT_NE(GameManager::config, nullptr);
        ASSERT_NE(GameManager::config->newyearLottery, nullptr);
        if (!packagedRow) packagedRow = GameManager::config->newyearLottery;
        fixtureRow.key = "fixture";
        fixtureRow.motor = packagedRow->motor;
        fixtureRow.lotteryTimes = packagedRow->lotteryTimes;
        fixtureRow.maxChallengeTimes = maxChallengeTimes;
        fixtureRow.challengeCooldown = challengeCooldown;
        GameManager::config->newyearLottery = &fixtureRow;
    }
    // Attempts left of the row's most, with `toGo` seconds until the next one (none left: toGo is up to
    // the cooldown).
    void AttemptsLeft(int left, int toGo) {
        const NewyearLotteryTemplate* row = GameManager::config->newyearLottery;
        const int64_t d = row->challengeCooldown;
        GameManager::SetNewyearChallengeTime(clock.seconds() - (int64_t{left} * d + (d - toGo)));
    }

    engine::Node* Named(engine::Node* root, const char* name) const {
        return testsupport::FindNamed(root, name);
    }
    std::string TextOf(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "(none)";
    }
    bool Visible(engine::Node* root, const char* name) const {
        engine::Node* n = Named(root, name);
        return n && n->activeInHierarchy();
    }
    // "on white", "off black", or what else the button shows.
    std::string Look(engine::Node* button) const {
        if (!button) return "(none)";
        auto* b = button->GetComponent<CustomButton>();
        auto* image = button->GetComponent<engine::Image>();
        if (!b || !image) return "(no button)";
        const engine::Color c = image->color();
        const char* colour = c == engine::Color::White()   ? "white"
                             : c == engine::Color::Black() ? "black"
                                                           : "tinted";
        return std::string(b->enabled() ? "on " : "off ") + colour;
    }
    // Steps `n` seconds of the game clock with the local clock along.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1);
            Frames(60);
        }
    }
};

}  // namespace eventtest
