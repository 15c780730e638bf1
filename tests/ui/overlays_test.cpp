// Toasts, the currency bar, the wait overlay, the message box and the update prompt.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "engine/services/device.h"
#include "engine/services/service_settings.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/installed_seams.h"
#include "ui/custom_button.h"
#include "ui/message_box.h"
#include "ui/tips.h"
#include "ui/token_box.h"
#include "ui/ui_kit_fixture.h"
#include "ui/version_upgrade_dialog.h"
#include "ui/waitting_dialog.h"
#include "ui/zp_utils.h"

using engine::Node;
using uikittest::UiKitTest;

namespace {
// Platform stub for the update prompt. While has is false it reports no document; once true it
// hands out the address of doc, so a test can edit doc in place and the next Show reads the new
// values without reinstalling the bridge.
struct DocBridge : GamePlatform {
    nlohmann::json doc;
    bool has = false;
    const nlohmann::json* remoteJsonData() const override { return has ? &doc : nullptr; }
};
// Looks at direct children only, and skips nodes already marked for destruction, so a toast on its
// way out is not counted beside its successor.
int CountNamed(Node* under, const std::string& name) {
    int n = 0;
    for (size_t i = 0; i < under->childCount(); ++i)
        if (under->child(i)->name() == name && !under->child(i)->isBeingDestroyed()) ++n;
    return n;
}
}  // namespace

// Each later call arrives while the first toast is still up, so the test covers reuse: one node
// under the canvas, the newest text, and a lifetime counted from the last call.
TEST_F(UiKitTest, ThreeQuickToastsShowTheLastTextOnceAndGoTwoPointThreeSecondsAfterTheThird) {
    engine.time().SetTimeScale(0.f);  // a pause: toasts run on unscaled time
    Tips::Show("one", 500, 32, 2);
    Frames(2);
    Tips::Show("two", 500, 32, 2);
    Frames(2);
    Tips::Show("three", 500, 32, 2);
    EXPECT_EQ(CountNamed(canvas, "Tips"), 1);
    Tips* tips = Tips::sLastTips.get();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->ccText_Text->text(), "three");
    Seconds(0.4);
    EXPECT_NEAR(tips->node()->transform().localPosition().x, 0.f, 1e-3f);    // slid in
    EXPECT_NEAR(tips->node()->transform().localPosition().y, 500.f, 1e-3f);  // at the first call's height
    EXPECT_NEAR(tips->ccTips_CanvasGroup->alpha(), 1.f, 1e-4f);
    Seconds(1.85);  // 2.25 s after the third
    EXPECT_NE(Tips::sLastTips.get(), nullptr);
    // Together with the step before, this brackets the end: 0.4 + 1.85 = 2.25 s still shows the
    // toast, 2.35 s does not. Changing either wait moves the bracket off 2.3 s.
    Seconds(0.1);
    EXPECT_EQ(Tips::sLastTips.get(), nullptr);
    EXPECT_EQ(CountNamed(canvas, "Tips"), 0);
}

TEST_F(UiKitTest, AToastIsAsWideAsItsTextAndALongerOneWrapsInsideTheScreen) {
    Tips::Show("Saved", 500, 32, 2);
    Tips* tips = Tips::sLastTips.get();
    ASSERT_NE(tips, nullptr);
    // The width is the measured text plus 64 units in all, and a single line keeps the height at
    // 64.
    EXPECT_FLOAT_EQ(tips->ccTips_RectTransform->sizeDelta().x, tips->ccText_Text->preferredWidth() + 64.f);
    EXPECT_FLOAT_EQ(tips->ccTips_RectTransform->sizeDelta().y, 64.f);
    Tips::Show("No video is available right now. Please try again later, rider.", 500, 32, 2);
    ui->UpdateLayout();
    // A long text stops growing at the canvas width less 32 units; past that the toast gains
    // height instead. The same tips pointer is read again because the second call reuses the live
    // toast.
    const float room = canvas->GetComponent<engine::RectTransform>()->rect().width - 32.f;
    EXPECT_FLOAT_EQ(tips->ccTips_RectTransform->sizeDelta().x, room);
    EXPECT_GT(tips->ccTips_RectTransform->sizeDelta().y, 64.f) << "two lines";
}

TEST_F(UiKitTest, CurrencyBarIsOneAndFollowsBalancesAlsoWhileHidden) {
    InitPlayerState();
    GameManager::SetCoin(999);
    // Counts from 1000 up are shortened to at most one decimal: 12345 reads 12.3K, while 999 stays
    // as it is.
    GameManager::SetGem(12345);  // the first counts are compact too
    GameManager::SetFlag(7);
    TokenBox* bar = TokenBox::Create(canvas);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(TokenBox::Create(canvas), bar);
    EXPECT_EQ(bar->cccoinCount_Text->text(), "999");
    EXPECT_EQ(bar->ccgemCount_Text->text(), "12.3K");
    EXPECT_EQ(bar->ccflagCount_Text->text(), "7");
    EXPECT_TRUE(bar->ccflag->activeSelf());
    GameManager::AddCoin(1, "test");  // the first coin past 999 shows at once, in the same frame
    EXPECT_EQ(bar->cccoinCount_Text->text(), "1K");

    bar->Hide();
    Seconds(0.3);
    EXPECT_NEAR(bar->ccTokenBox_CanvasGroup->alpha(), 0.f, 1e-4f);
    // The balance changes while the bar is hidden, and must be right once it is back: 12345 +
    // 1000000 = 1012345, which reads 1M.
    GameManager::AddGem(1000000, "test");
    bar->Show();
    Seconds(0.3);
    EXPECT_EQ(bar->ccgemCount_Text->text(), "1M");
    EXPECT_NEAR(bar->ccTokenBox_CanvasGroup->alpha(), 1.f, 1e-4f);

    engine.Destroy(bar->node());
    Frames(1);
    EXPECT_EQ(TokenBox::instance.get(), nullptr);
    // Runs between the old bar's destruction and the new one's creation, so a subscription that
    // outlived its bar would be called here. The balance becomes 1005, which still reads 1K on the
    // next bar.
    GameManager::AddCoin(5, "test");  // no handler of the gone bar is left behind
    TokenBox* next = TokenBox::Create(canvas);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->cccoinCount_Text->text(), "1K");
}

TEST_F(UiKitTest, WaitOverlayShowHideShowKeepsOneOverlayBackAtFullAlpha) {
    WaittingDialog::Show();
    WaittingDialog::Show();
    Frames(1);
    WaittingDialog* d = WaittingDialog::instance.get();
    ASSERT_NE(d, nullptr);
    // With game time stopped, the fades below can finish only on unscaled time.
    engine.time().SetTimeScale(0.f);
    Seconds(0.4);
    EXPECT_NEAR(d->canvasGroup()->alpha(), 1.f, 1e-4f);
    WaittingDialog::Hide();
    Seconds(0.1);
    // Shown again 0.1 s into the fade-out. The pending close has to be dropped, or the overlay
    // would vanish during the next half second; the same instance must return to full alpha.
    WaittingDialog::Show();
    Seconds(0.5);
    EXPECT_EQ(WaittingDialog::instance.get(), d);
    EXPECT_NEAR(d->canvasGroup()->alpha(), 1.f, 1e-4f);
    WaittingDialog::Hide();
    Seconds(0.5);
    EXPECT_EQ(WaittingDialog::instance.get(), nullptr);
    WaittingDialog::Hide();  // nothing to hide
}

TEST_F(UiKitTest, MessageBoxScalesFitsItsTextAndClosesOnConfirm) {
    // The 0.6 scale belongs to the frame alone; the root keeps scale 1.
    MessageBox* box = MessageBox::Create(std::string(40, 'w') + " long text", 0.6f);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->ccframe->transform().localScale().x, 0.6f);
    EXPECT_FLOAT_EQ(box->node()->transform().localScale().x, 1.f) << "the dimming covers the screen";
    auto* content = box->ccContent_RectTransform.get();
    EXPECT_FLOAT_EQ(content->sizeDelta().y, box->ccText_Text->preferredHeight() + 100.f);
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(box->node(), "@50041")->text(),
              GameManager::GetText("@50041"));
    // A weak reference, because box and its node are gone after the confirm click and the raw
    // pointer could not be tested.
    engine::Weak<Node> n(box->node());
    Frames(1);
    box->ccconfirm_CustomButton->onClick.Raise();
    Frames(1);
    EXPECT_FALSE(n);
}

// A result of 1 means the remote version is newer, -1 that the app's is. Parts compare as numbers,
// so 1.2.9 is older than 1.2.10 and 2 older than 10. When the shared parts agree, the version with
// more parts wins: 1.2 against 1.2.0 gives 1.
TEST(CompareVersion, Table) {
    struct Case {
        const char *app, *remote;
        int expected;
    } cases[] = {
        {"1.2.9", "1.2.10", 1}, {"1.3", "1.2.10", -1}, {"1.2", "1.2.0", 1}, {"1.2.0", "1.2", -1},
        {"1.2.3", "1.2.3", 0},  {"1.0", "1.00", -1},   {"2", "10", 1},      {"10.0", "9.9.9", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionUpgradeDialog::CompareVersion(c.app, c.remote), c.expected)
            << c.app << " vs " << c.remote;
    // A part that is not a number also yields 0, the same as equal versions, so only the error
    // text tells the two apart.
    std::string error;
    EXPECT_EQ(VersionUpgradeDialog::CompareVersion("1.2", "1.x", &error), 0);
    EXPECT_NE(error.find("'x'"), std::string::npos);
}

TEST_F(UiKitTest, UpdatePromptWaitsForTheDocumentAndShowsOncePerRun) {
    engine::ServiceSettings settings;
    settings.appVersion = "1.2.9";
    engine.AddSubsystem<engine::Device>(engine, settings);
    testsupport::InstalledPlatform<DocBridge> bridge;
    // No document yet: the call logs one line and leaves hasShowed false, which lets a later call
    // try again.
    VersionUpgradeDialog::Show();
    EXPECT_EQ(LogCount("VersionUpgradeDialog => "), 1u);
    EXPECT_FALSE(VersionUpgradeDialog::hasShowed);

    bridge.has = true;
    // An unreadable version must not use up the single showing either. The log is not cleared in
    // between, so the count rises to 2.
    bridge.doc = {
        {"lastVersion", {{"version", "1.2.x"}, {"content", "c"}, {"url", "https://example.invalid/a"}}}};
    VersionUpgradeDialog::Show();
    EXPECT_EQ(LogCount("VersionUpgradeDialog => "), 2u);
    EXPECT_FALSE(VersionUpgradeDialog::hasShowed);

    // Now the remote 1.2.10 is newer than the app's 1.2.9, and the prompt opens.
    bridge.doc["lastVersion"]["version"] = "1.2.10";
    bridge.doc["lastVersion"]["content"] = "Faster bikes.";
    VersionUpgradeDialog::Show();
    ASSERT_TRUE(VersionUpgradeDialog::hasShowed);
    Node* dialog = engine.Find("VersionUpgradeDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetComponent<VersionUpgradeDialog>()->url, "https://example.invalid/a");
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(dialog, "Content")->text(), "Faster bikes.");
    EXPECT_EQ(ZPUtils::FindComponent<engine::Text>(dialog, "@50040")->text(), GameManager::GetText("@50040"));
    // Once per run: a second race-scene set-up offers nothing more.
    VersionUpgradeDialog::Show();
    Frames(1);
    // Find returns a single node and would not reveal a duplicate, so the kept scene's roots are
    // counted. Without a kept scene the count stays 0 and the check fails.
    int dialogs = 0;
    engine::Scene* kept = engine.scenes().keptScene();
    for (size_t i = 0; kept && i < kept->rootCount(); ++i)
        dialogs += kept->root(i)->name() == "VersionUpgradeDialog" ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
}
