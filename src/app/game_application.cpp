/*
 * Sets the run up and drives start-up as a chain of callbacks. Awake applies the settings and
 * hooks and, when a first scene is set, subscribes to the three remote outcomes. The first outcome
 * drops the subscriptions and, on the boot road, starts the player state and the splash coroutine,
 * whose end leads to OnSplashCompleted and the scene switch. Steps run through Guarded log a fault
 * and let the chain go on. firstScene must be set before Create, because Awake reads it to choose
 * the road.
 */
#include "app/game_application.h"

#include <cctype>
#include <exception>
#include <functional>

#include "app/loading_scene.h"
#include "app/splash_node.h"
#include "app/unsaved_progress_notice.h"
#include "crosspromo/more_game_manager.h"
#include "data/state/game_manager.h"
#include "data/state/task_manager.h"
#include "data/tables/config_manager.h"
#include "data/tables/message_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/services/device.h"
#include "engine/ui/text_shaper.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d_key2audio_proxy.h"
#include "ui/waitting_dialog.h"

namespace {

constexpr int kFrameRate = 60;
// 0.02 s makes 50 fixed steps a second against 60 frames, so at full rate about one frame in six
// runs no fixed step.
constexpr float kFixedStep = 0.02f;

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Runs one start-up step; a fault is logged under its name and the road goes on.
bool Guarded(const char* step, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        LOG_ERROR("app") << "start-up: " << step << " failed: " << e.what() << "; going on";
    } catch (...) {
        LOG_ERROR("app") << "start-up: " << step << " failed; going on";
    }
    // False tells RunSplash to carry on by itself when showing the splash threw; the other callers
    // ignore the result.
    return false;
}

}  // namespace

GameApplication* GameApplication::Create(engine::Engine& engine) {
    if (_instance) {
        LOG_ERROR("app")
            << "GameApplication::Create: the application object is made already; making no second";
        return _instance;
    }
    // Awake runs while the component is added and sets _instance, which is why the new object can
    // be returned from there.
    engine.CreateNode()->AddComponent<GameApplication>();
    return _instance;
}

GameApplication* GameApplication::Instance() {
    if (!_instance)
        LOG_ERROR("app") << "GameApplication::Instance: no application object (main makes it with "
                            "GameApplication::Create before any scene); none";
    return _instance;
}

std::string GameApplication::LanguageRule(DifferenceManager::eAppTag tag, const std::string& proposed,
                                          const std::string& systemLanguage) {
    using Tag = DifferenceManager::eAppTag;
    switch (tag) {
        case Tag::kembrinoversea:
        case Tag::en_gp:
        case Tag::en_ios:
        case Tag::en_ios_bx:
            // These editions never answer "chinese": it becomes "chinesetraditional", while a
            // proposal such as "english" passes unchanged.
            return proposed == "chinese" ? "chinesetraditional" : proposed;
        case Tag::cn_ios_wq:
        case Tag::cn_ios:
        case Tag::cn_ios_bx:
            return "chinese";
        case Tag::en_arab:
            engine::TextShaper::SetEnabled(true);
            return "farsi";
        default: {
            const std::string word = Lower(systemLanguage);
            // The proposal plays no part here: "ChineseSimplified" is lowered and renamed to
            // "chinese", and "German" just becomes "german".
            return word == "chinesesimplified" ? "chinese" : word;
        }
    }
}

void GameApplication::Awake() {
    // The registration, the first scene and the sound hooks installed below live for the process.
    static engine::ProcessResetOnce once;
    once.Arm([] {
        ResetForTests();
        SampleSound2D::OnKey2Audio = nullptr;
        SampleSound2D::OnKey2AudioNoParam = nullptr;
    });
    // Set before the bridge's creation step, so that code reached from there can already use
    // Instance.
    _instance = this;
    startupRoad_ = firstScene == kBootScene;
    ZPApplicationImp::Awake();

    ConfigManager::onLanguageConvert.Subscribe(
        [](std::string proposed) {
            // Looked up when the event is raised rather than captured; without an engine or a
            // device the system language counts as "english".
            engine::Engine* running = engine::Engine::Current();
            const engine::Device* device = running ? engine::Device::Of(*running) : nullptr;
            return LanguageRule(DifferenceManager::appTag(), proposed,
                                device ? device->systemLanguage() : std::string("english"));
        },
        this);
    engine().time().SetTargetFrameRate(kFrameRate);
    SetFrameRate(kFrameRate);
    engine().time().SetFixedDeltaTime(kFixedStep);
    SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
    SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
    if (auto* input = engine::Input::Of(engine())) input->SetMultiTouchEnabled(false);
    RegisterLocalNotification();
    if (auto* render = engine::RenderSystem::Of(engine()))
        render->globals().DisableKeyword(kCurvedShadowKeyword);

    // An object made without a first scene stops here: settings and hooks are in place, but no
    // overlay waits for an outcome.
    if (firstScene.empty()) return;
    node()->AddComponent<UnsavedProgressNotice>();
    // Another first scene is a developer's run: the player state starts now, and the splash, the
    // consent step and the first switch are left out.
    if (!startupRoad_) StartPlayerState();
    remoteOutcomes_.Add(onGetRemoteParamsCompleted, [this] { OnCloudParamsCallback(); });
    remoteOutcomes_.Add(onGetRemoteParamsFailed, [this] { OnCloudParamsCallback(); });
    remoteOutcomes_.Add(onGetRemoteParamsError, [this] { OnCloudParamsCallback(); });
    WaittingDialog::Show();
}

void GameApplication::OnDestroy() {
    // The handlers hold this object itself, and its events can still be raised until it is freed.
    remoteOutcomes_.Clear();
    // The language rule was subscribed with this object as its owner, so the same pointer removes
    // it.
    ConfigManager::onLanguageConvert.UnsubscribeOwner(this);
    // Never hand out an object that is gone.
    if (_instance == this) _instance = nullptr;
    ZPApplicationImp::OnDestroy();
}

void GameApplication::StartPlayerState() {
    Guarded("GameManager::Init", [] { GameManager::Init(); });
    Guarded("adding TaskManager", [this] {
        if (!GetComponent<TaskManager>()) node()->AddComponent<TaskManager>();
    });
}

void GameApplication::OnCloudParamsCallback() {
    // Dropping all three subscriptions first makes this a one-time step: a later outcome finds no
    // handler that could start the splash again.
    remoteOutcomes_.Clear();
    WaittingDialog::Hide();
    // On the other road Awake has already started the player state, so only the overlay had to go.
    if (!startupRoad_) return;
    StartPlayerState();
    StartCoroutine(RunSplash());
}

engine::Coroutine GameApplication::RunSplash() {
    // A failure can come before the boot scene has finished loading; its splash is then a frame away.
    while (engine().scenes().loadInProgress())
        co_await engine::NextFrame();
    SplashNode* splash = nullptr;
    // A throw during the search leaves splash null and is then handled like a missing splash.
    Guarded("finding the splash", [this, &splash] {
        engine::Node* n = engine().Find(SplashNode::kNodeName);
        splash = n ? n->GetComponent<SplashNode>() : nullptr;
    });
    if (!splash) {
        LOG_ERROR("app") << "start-up: no '" << SplashNode::kNodeName
                         << "' with a SplashNode; going on without the splash";
        OnSplashCompleted();
        co_return;
    }
    // The splash may end after this object is gone; the weak reference then turns its callback
    // into nothing.
    engine::Weak<GameApplication> self(this);
    if (!Guarded("the splash", [splash, self] {
            splash->Show([self] {
                if (GameApplication* app = self.get()) app->OnSplashCompleted();
            });
        }))
        OnSplashCompleted();
}

void GameApplication::OnSplashCompleted() {
    // Each step has its own guard, so a failed login still leaves the banner and the scene switch
    // to run.
    Guarded("login", [this] { Login(); });
    Guarded("the cross-promotion splash", [] {
        if (MoreGameManager* manager = MoreGameManager::Instance()) manager->ShowSplash();
    });
    Guarded("the banner", [] { GameManager::ShowBanner(); });
    LoadingScene::GotoScene(StartupScene, "LoadingScene");
}

void GameApplication::OnApplicationFocus(bool focused) {
    ZPApplicationImp::OnApplicationFocus(focused);
    // Runs on both changes: coming back drops the pending reminders, and leaving clears the old
    // set before the three below are added.
    ClearAllLocalNotifications();
    if (focused) return;
    auto text = [](const char* key) {
        const MessageTemplate* row = MessageTemplate::Tem(key);
        if (!row) {
            LOG_ERROR("app") << "return reminder '" << key << "' is not in the message table";
            // A missing row gives an empty text, so the other two reminders keep their words.
            return std::string();
        }
        return GameManager::GetText(row->text);
    };
    AddCommonLocalNotifications(text("notify:nextday"), text("notify:thirdday"), text("notify:fourthday"));
}
