/*
 * Keeps a dot node on the sign-in button in step with the player's sign-in state. Start makes the
 * dot, takes the number of rows in the sign-in table as the limit and checks once; from then on
 * the same check runs at every sign-in event and once a second, through the name registered in
 * Awake.
 */
#include "race/game_scene_signin_button.h"

#include "data/state/game_manager.h"
#include "data/tables/signin_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/weak_call.h"
#include "ui/zp_utils.h"

namespace {
constexpr const char* kTick = "OnTickBySecond";
}

void GameSceneSigninButton::Awake() {
    RegisterMethod(kTick, &GameSceneSigninButton::OnTickBySecond);
}

void GameSceneSigninButton::Start() {
    mHomeDotHint = ZPUtils::Instantiate(kDotLayout, node());
    if (mHomeDotHint)
        mHomeDotHint->SetName("HomeDotHint");
    else
        LOG_ERROR("race") << "GameSceneSigninButton: no layout '" << kDotLayout
                          << "'; the sign-in has no dot";
    mMaxSigninTimes = int(SigninTemplate::Dic().size());
    mSubscriptions.Add(GameManager::onSignin, engine::WeakCall(this, &GameSceneSigninButton::OnTickBySecond));
    OnTickBySecond();
    InvokeRepeating(kTick, 1.f, 1.f);
}

void GameSceneSigninButton::OnTickBySecond() {
    if (!mHomeDotHint) return;
    // With a table of 7 rows, 6 sign-ins can still show the dot; 7 hide it whatever canSignin
    // says.
    mHomeDotHint->SetActive(GameManager::signinTimes() < mMaxSigninTimes && GameManager::canSignin());
}
