/*
 * Runs the common scene start, then offers the update prompt.
 */
#include "app/game_scene.h"

#include "ui/version_upgrade_dialog.h"

void GameScene::Awake() {
    SceneBase::Awake();
    VersionUpgradeDialog::Show();
}
