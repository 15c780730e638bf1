// The saved game on a disk that says no: a data folder the game may not write shows the player's coins
// and gems on the home page as they were saved, the toast line says progress is not being saved, and
// the file is left as it was; a disk that fills during the run says so at the failed save. Drawn by
// OpenGL; the picture goes to $MC_SCREENSHOT_HOME_DIR (default the working folder) as
// unsaved_progress.png.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/unsaved_progress_notice.h"
#include "data/state/game_manager.h"
#include "engine/services/files.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "support/gl_window.h"
#include "support/race_scene_fixture.h"
#include "support/unwritable.h"
#include "ui/tips.h"
#include "ui/token_box.h"

namespace racetest {
namespace {

class UnsavedProgressShot : public RaceSceneShotOf<RaceSceneTest> {
protected:
    std::filesystem::path StoreFile() const { return dir / engine::KeyValueStore::kFileName; }
    void SaveTheGame() {
        engine::KeyValueStore saved(StoreFile());
        saved.SetString("app_tag", "en_gp");
        saved.SetInt("coin", 4321);
        saved.SetInt("gem", 77);
        ASSERT_TRUE(saved.Save());
    }
    // The toast line's text; empty when none is up.
    static std::string Toast() {
        Tips* tips = Tips::sLastTips.get();
        engine::Text* text = tips && !tips->isBeingDestroyed() ? tips->ccText_Text.get() : nullptr;
        return text ? text->text() : std::string();
    }
    static std::string CountOf(engine::Text* text) { return text ? text->text() : std::string("none"); }
};

TEST_F(UnsavedProgressShot, AReadOnlyDataFolderShowsTheSavedGameAndSaysItIsNotSaved) {
    SaveTheGame();
    const auto before = engine::Files::ReadAll(StoreFile());
    chmod(dir.path().c_str(), 0555);
    {
        testsupport::ObeyFileModes obey;
        ASSERT_TRUE(obey.ok());
        ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
        EXPECT_TRUE(engine::KeyValueStore::Of(*engine)->savesFail());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "progress is not being saved"));
        EXPECT_EQ(GameManager::coin(), 4321) << "the saved game, not a new player's";
        EXPECT_EQ(GameManager::gem(), 77);
        EXPECT_EQ(Toast(), GameManager::GetText(UnsavedProgressNotice::kTextKey));
        Frames(20);
        TokenBox* bar = TokenBox::instance.get();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(CountOf(bar->cccoinCount_Text.get()), GameManager::KM(4321));
        EXPECT_EQ(CountOf(bar->ccgemCount_Text.get()), GameManager::KM(77));
        const char* out = std::getenv("MC_SCREENSHOT_HOME_DIR");
        ASSERT_NE(Shoot("MC_SCREENSHOT_UNSAVED_UNUSED",
                        (out && *out ? std::string(out) + "/" : std::string()) + "unsaved_progress.png"),
                  nullptr);
        engine->Shutdown();
        engine.reset();
    }
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(engine::Files::ReadAll(StoreFile()), before) << "the saved game is left as it was";
}

TEST_F(UnsavedProgressShot, ADiskThatFillsDuringTheRunIsToldAtTheFailedSave) {
    SaveTheGame();
    ASSERT_NE(Reach("en_gp"), nullptr) << backendError;
    EXPECT_EQ(Toast(), "") << "a store that saves tells nothing";
    auto* store = engine::KeyValueStore::Of(*engine);
    {
        testsupport::FullDisk full;
        ASSERT_TRUE(full.ok());
        GameManager::SetCoin(4400);
        EXPECT_FALSE(store->Save());
    }
    EXPECT_EQ(Toast(), GameManager::GetText(UnsavedProgressNotice::kTextKey));
    EXPECT_TRUE(store->Save()) << "room again: the pending coins are written";
    auto reopened = [&] {
        engine->Shutdown();
        engine.reset();
        return engine::KeyValueStore(StoreFile()).GetInt("coin");
    }();
    EXPECT_EQ(reopened, 4400);
}

}  // namespace
}  // namespace racetest
