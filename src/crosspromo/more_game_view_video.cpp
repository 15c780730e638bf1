/*
 * Plays a video ad through a small state machine: playing, then skippable or rewarded, then the
 * ending page, from which the view closes. Awake wires the buttons and sets the starting layout,
 * Display loads the clocks from the ad's format info and sets up the package, and Update counts
 * the clocks down and moves the state. The feedback page, a loss of focus and the ending share one
 * pause count, which stops both the video and the clocks. The reward earned in Update reaches the
 * caller only through Close.
 */
#include "crosspromo/more_game_view_video.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_url_res_object.h"
#include "crosspromo/more_game_view_splash_full_screen.h"
#include "crosspromo/more_game_view_video_download_button.h"
#include "crosspromo/picture_header.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/worker.h"
#include "engine/resources/picture_decode.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "engine/video/video_player.h"
#include "ui/zp_utils.h"

using engine::Vec2;

namespace {

constexpr int kAudioTracks = 2;

// The bytes of a picture of the ad (its icon, its ending background), or none when it is absent or
// too large by its header.
std::optional<std::string> PictureBytes(const std::optional<FileRes>& file) {
    if (!file) return std::nullopt;
    std::optional<std::string> bytes = engine::Files::ReadAll(file->diskPath);
    if (!bytes || !MoreGameView::ReadableFormat(*bytes, file->diskPath.string())) return std::nullopt;
    int w = 0, h = 0;
    // The header is enough to refuse an oversized picture before its pixels take memory; one long
    // side will do, so 5000 x 100 is refused. A picture whose size cannot be read here passes, and
    // the decoder decides.
    if (PictureHeader::ReadSize(*bytes, w, h) &&
        (w > MoreGameView::kMaxPictureSide || h > MoreGameView::kMaxPictureSide)) {
        LOG_WARN("moregame") << "the picture " << file->diskPath.string() << " is too large: left out";
        return std::nullopt;
    }
    return bytes;
}

// On the worker: the texture, or none with why.
std::shared_ptr<engine::Texture> DecodeOffMain(const std::optional<std::string>& bytes, std::string& why) {
    // No bytes leaves why empty, and an empty why keeps the file on disk: a picture that is too
    // large or of a format the game does not read is left out but not deleted.
    if (!bytes) return nullptr;
    std::shared_ptr<engine::Texture> texture = engine::DecodePicture(*bytes, why);
    if (texture && (texture->width() <= 0 || texture->height() <= 0)) texture.reset();
    if (texture) texture->wrapMode = engine::TextureWrapMode::Clamp;
    return texture;
}

// Local time in ticks of 100 ns since year 1: the first part of a package's name.
int64_t LocalTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    // Without a local time the offset is 0 and the ticks are in UTC. One second into 1970 at
    // offset 0 gives (1 + 62135596800) * 10000000 = 621355968010000000, well within 64 bits.
    const long offset = localtime_r(&now.tv_sec, &local) ? local.tm_gmtoff : 0;
    constexpr int64_t kEpochSeconds = 62135596800;  // year 1 to 1970
    return (int64_t(now.tv_sec) + offset + kEpochSeconds) * 10000000 + now.tv_nsec / 100;
}

void KillTweensOf(engine::Node* node) {
    if (node) engine::Tweens::Of(node->engine()).Kill(engine::TweenId(static_cast<const void*>(node)));
}

// A label the layout names by a text key shows that key's text in the player's language.
void ShowKey(engine::Text* label) {
    if (label && !label->text().empty() && label->text()[0] == '@')
        label->SetText(GameManager::GetText(label->text()));
}

engine::RectTransform* RectOf(engine::Node* node) {
    return node ? node->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

MoreGameViewVideo* MoreGameViewVideo::Create() {
    engine::Node* root = ZPUtils::Instantiate(kTemplate);
    if (!root) {
        LOG_ERROR("moregame") << "no video layout at '" << kTemplate << "': the ad is not shown";
        return nullptr;
    }
    auto* view = root->AddComponent<MoreGameViewVideo>();
    if (view->CheckLayout()) return view;
    // The refused view gives its slot back first, or it would block the next video ad until it is
    // destroyed; hiding the root covers the rest of this frame.
    view->Discard();
    root->SetActive(false);
    root->engine().Destroy(root);
    return nullptr;
}

void MoreGameViewVideo::Awake() {
    MoreGameViewGenericity<MoreGameViewVideo>::Awake();
    if (node()->parent() == nullptr) engine().DontDestroyOnLoad(node());
    OnTap(FindAll("Close"), [this] { OnClickClose(); });
    OnTap(FindAll("background"), [this] { OnClickBackground(); });
    OnTap(FindAll("Feedback"), [this] { OnClickFeedback(); });
    OnTap(FindAll("Sound"), [this] { OnClickSound(); });
    OnTap(FindAll("Indicate"), [this] { OnClickIndicate(); });
    OnTap(FindAll("FeedbackPageCover"), [this] { OnClickFeedbackPageCover(); });
    if (engine::Node* items = FindAll("FeedbackPageItems")) {
        std::vector<engine::Button*> buttons;
        items->GetComponentsInChildren<engine::Button>(buttons);
        for (engine::Button* button : buttons) {
            engine::Node* item = button->node();
            if (item == items) continue;
            // The reason is shown, and reported, in the player's language.
            ShowKey(FindComponent<engine::Text>(item, "text"));
            OnTap(item, [this, item] { OnClickFeedbackItem(item); });
        }
    }
    ShowKey(FindComponent<engine::Text>("TipsContent"));
    ShowNode("Close", false);
    ShowNode("EndingPage", false);
    ShowNode("FeedbackPage", false);
    if (auto* tips = FindComponent<engine::CanvasGroup>("TipsFrame")) tips->SetAlpha(0);
    // The card waits at -150, rises to 100 after its delay and goes back to -150 at the ending. It
    // must be parked before Display starts the rise, which begins from wherever the card stands.
    if (auto* card = RectOf(FindAll("FloatFrame"))) card->SetAnchoredPosition(Vec2(0, -150));
}

std::string MoreGameViewVideo::MissingNode() const {
    const std::string checks[] = {
        MoreGameView::MissingNode(),
        Require<engine::Button>("background", "button"),
        Require<engine::VideoPlayer>(kFrameNode, "video player"),
        Require<engine::Button>("Indicate", "button"),
        Require<engine::Text>("IndicateText", "text"),
        Require<engine::Button>("Close", "button"),
        Require<engine::Button>("Feedback", "button"),
        Require<engine::Image>("Sound", "image"),
        Require<engine::Button>("Sound", "button"),
        Require<engine::RectTransform>("FloatFrame", "rect"),
        Require<engine::RectTransform>("EndingPage", "rect"),
        Require<engine::RawImage>("EndingBG", "raw image"),
        Require<engine::RectTransform>("EndingFrame", "rect"),
        Require<engine::RectTransform>("FeedbackPage", "rect"),
        Require<engine::Button>("FeedbackPageCover", "button"),
        Require<engine::Image>("FeedbackPageItems", "image"),
        Require<engine::CanvasGroup>("TipsFrame", "canvas group"),
        Require<engine::Text>("TipsContent", "text"),
    };
    for (const std::string& missing : checks)
        if (!missing.empty()) return missing;
    // "download" stands once in the card and once in the ending page, so a search from the root
    // would find only the first; each is looked up below its own parent.
    for (const char* parent : {"FloatFrame", "EndingPage"}) {
        engine::Node* download = Below(parent, "download");
        if (!download || !Find(download, "value") ||
            !Find(download, "value")->GetComponent<engine::Image>() || !Find(download, "desc") ||
            !Find(download, "desc")->GetComponent<engine::Text>())
            return std::string("\"download\" with \"value\" and \"desc\" below \"") + parent + "\"";
    }
    engine::Node* stars = Find(FindAll("EndingFrame"), "stars");
    if (!stars || stars->childCount() < 5) return "\"stars\" with five stars below \"EndingFrame\"";
    return {};
}

engine::Node* MoreGameViewVideo::Below(std::string_view parent, std::string_view name) const {
    return FindAll(FindAll(parent), name);
}

void MoreGameViewVideo::ShowNode(std::string_view name, bool shown) {
    if (engine::Node* n = FindAll(name)) n->SetActive(shown);
}

bool MoreGameViewVideo::IsInterstitial() const {
    MoreGameGroup* group = moreGameGroup();
    return group && group->adFormat == MoreGameFormat::Interstitial;
}

void MoreGameViewVideo::SetPause(bool paused) {
    // A count, not a flag, because pauses overlap. The open feedback page makes it 1, losing focus
    // 2; the return makes it 1 and the video stays paused until the page closes and it is 0. Each
    // pause needs exactly one release, except the ending's, which stays. The count moves even
    // without a player, because the clocks in Update obey it too.
    mPauseTimes += paused ? 1 : -1;
    engine::VideoPlayer* player = videoPlayer();
    if (!player) return;
    if (mPauseTimes <= 0)
        player->Play();
    else
        player->Pause();
}

void MoreGameViewVideo::Display(MoreGameGroup* group) {
    MoreGameView::Display(group);
    if (!group) return;
    DecodePictures(group->material);
    engine::VideoPlayer* player = videoPlayer();
    ShowNode("Sound", player != nullptr);

    const MoreGameAdFormatInfo info = group->adFormatInfo.value_or(MoreGameAdFormatInfo{});
    // The clocks set here run down in Update and are due once below 0. The reward may not come
    // later than the end of the video: a rewardDelay of 30 with a duration of 15 gives 15, and a
    // negative one counts as 0.
    mPlayTime = float(info.duration);
    // "duration" 0 earns the reward in the first frame: the server's choice.
    if (group->adFormat == MoreGameFormat::RewardVideo)
        mRewardTime = float(std::min(std::max(info.rewardDelay, 0), info.duration));
    // Taken as it is, a negative closableDelay would have run out in the first frame, so kNever is
    // used for it. A delay of 5 allows the skip once 5 unpaused seconds have passed.
    mSkipTime = info.closableDelay < 0 ? kNever : float(info.closableDelay);

    if (player) {
        // Straight to the device: the manager has the game's listener at 0 while the ad shows.
        player->audioOutputMode = engine::VideoAudioOutputMode::Direct;
        player->SetControlledAudioTrackCount(kAudioTracks);
        for (int track = 0; track < kAudioTracks; ++track)
            player->EnableAudioTrack(track, true);
        player->SetEnabled(false);
        player->SetEnabled(true);
    }

    MoreGameUrlResObject* package = nullptr;
    if (group->targetType == MoreGameTargetType::Downloadable_App) {
        MoreGameManager* manager = MoreGameManager::Instance();
        const std::filesystem::path folder = manager ? manager->PackageFolder() : std::filesystem::path();
        if (folder.empty()) {
            LOG_ERROR("moregame") << "no data folder for the package of site '" << group->mSiteName
                                  << "': it cannot be downloaded";
        } else {
            // The whole folder goes first, so packages of earlier showings do not pile up; nothing
            // that must last may be kept in it.
            engine::Files::DeleteFolder(folder);
            const int random = engine::GlobalRandom().Range(0, std::numeric_limits<int>::max());
            const std::string path =
                folder.string() + "/" + std::to_string(LocalTicks()) + "_" + std::to_string(random);
            group->apkDiskPath = path;
            package = MoreGameUrlResObject::Create(group->url, path, node());
            package->onCompleted.Subscribe([this](MoreGameUrlResObject* p) { OnInstallApk(p); }, this);
            mUrlApk = package;
        }
    }
    InitFloatFrame(package);
    InitEndingPage(package);
}

void MoreGameViewVideo::DecodePictures(const MoreGameMaterial& material) {
    // The bytes are read here and moved into the job, so the worker needs nothing of the group; it
    // holds the view only weakly, and the view is asked for when the result is back.
    std::optional<std::string> icon = PictureBytes(material.icon);
    std::optional<std::string> background = PictureBytes(material.endingBackground);
    if (!icon && !background) return;
    const std::string iconFile = material.icon ? material.icon->diskPath.string() : std::string();
    const std::string backgroundFile =
        material.endingBackground ? material.endingBackground->diskPath.string() : std::string();
    // Off the main thread, as the other views' pictures; they take their places when they come back.
    engine::Worker::Of(engine()).Post(
        [icon = std::move(icon), background = std::move(background), iconFile, backgroundFile,
         self = engine::Weak<MoreGameViewVideo>(this)]() -> engine::Worker::Done {
            std::string iconWhy, backgroundWhy;
            std::shared_ptr<engine::Texture> iconTexture = DecodeOffMain(icon, iconWhy);
            std::shared_ptr<engine::Texture> backgroundTexture = DecodeOffMain(background, backgroundWhy);
            return [=] {
                // A broken download, as on the card: the file goes, so the group fetches it again next time
                // round.
                for (const auto& [file, why] :
                     {std::pair{iconFile, iconWhy}, std::pair{backgroundFile, backgroundWhy}}) {
                    if (why.empty()) continue;
                    LOG_WARN("moregame")
                        << "the picture " << file << " does not decode (" << why << "): left out and deleted";
                    engine::Files::DeleteFile(file);
                }
                // Broken files are dealt with above whether or not the view is still there; only
                // placing the textures needs it. A closed view can exist until the end of the
                // frame, hence the second test.
                MoreGameViewVideo* view = self.get();
                if (!view || view->isClosed()) return;
                view->mAppIcon = iconTexture;
                view->mEndingBackground = backgroundTexture;
                view->ShowPictures();
            };
        });
}

void MoreGameViewVideo::ShowPictures() {
    // The card and the ending page each have an "appicon", so each is searched from its own frame.
    // The init methods set the same textures but may run before the decoding is done; this call
    // then fills them in.
    if (auto* icon = FindComponent<engine::RawImage>(FindAll("FloatFrame"), "appicon"))
        icon->texture = mAppIcon;
    if (auto* bg = FindComponent<engine::RawImage>("EndingBG")) bg->texture = mEndingBackground;
    if (auto* icon = FindComponent<engine::RawImage>(FindAll("EndingFrame"), "appicon"))
        icon->texture = mAppIcon;
}

void MoreGameViewVideo::InitFloatFrame(MoreGameUrlResObject* package) {
    MoreGameGroup* group = moreGameGroup();
    engine::Node* card = FindAll("FloatFrame");
    InitDownloadButton(FindAll(card, "download"), package);
    const MoreGameAdFormatInfo info =
        group ? group->adFormatInfo.value_or(MoreGameAdFormatInfo{}) : MoreGameAdFormatInfo{};
    engine::tween::AnchoredMoveY(RectOf(card), 100, 0.3f).SetDelay(float(info.cardDelay));
    if (!group) return;
    ShowServerText(FindComponent<engine::Text>(card, "description"), group->material.description);
    ShowServerText(FindComponent<engine::Text>(card, "appname"), group->material.title);
    if (auto* icon = FindComponent<engine::RawImage>(card, "appicon")) icon->texture = mAppIcon;
}

void MoreGameViewVideo::InitEndingPage(MoreGameUrlResObject* package) {
    MoreGameGroup* group = moreGameGroup();
    InitDownloadButton(Below("EndingPage", "download"), package);
    if (auto* bg = FindComponent<engine::RawImage>("EndingBG")) bg->texture = mEndingBackground;
    engine::Node* frame = FindAll("EndingFrame");
    if (!group || !frame) return;
    const MoreGameMaterial& material = group->material;
    ShowServerText(FindComponent<engine::Text>(frame, "description"), material.description);
    ShowServerText(FindComponent<engine::Text>(frame, "appname"), material.title);
    if (auto* icon = FindComponent<engine::RawImage>(frame, "appicon")) icon->texture = mAppIcon;
    ShowServerText(FindComponent<engine::Text>(frame, "comment"), material.endingComments.value_or(""));
    const float rating = float(material.endingStar);
    ShowServerText(FindComponent<engine::Text>(frame, "score"), ScoreText(rating));
    engine::Node* stars = Find(frame, "stars");
    // Each star's first child is its fill, which shows the part of the rating that falls in that
    // star: 3.7 gives 1, 1, 1, 0.7 and 0, as the fourth gets 3.7 - 3 and the fifth is clamped up
    // from -0.3.
    for (int i = 0; stars && i < 5 && size_t(i) < stars->childCount(); ++i) {
        engine::Node* slot = stars->child(size_t(i));
        engine::Node* fill = slot && slot->childCount() > 0 ? slot->child(0) : nullptr;
        if (auto* image = fill ? fill->GetComponent<engine::Image>() : nullptr)
            image->SetFillAmount(std::clamp(rating - float(i), 0.f, 1.f));
    }
}

void MoreGameViewVideo::InitDownloadButton(engine::Node* download, MoreGameUrlResObject* package) {
    MoreGameGroup* group = moreGameGroup();
    if (!download || !group) return;
    const MoreGameMaterial& material = group->material;
    if (package) {
        auto* button = download->AddComponent<MoreGameViewVideoDownloadButton>();
        // Display sets up the card first and the ending page second, so with both present the
        // button kept here is the ending page's, and a tap on the background goes to that one even
        // during play. Both buttons share one package.
        mDownloadButton = button;
        button->Init(package, material.buttonTextDownloading.value_or(""),
                     material.buttonTextCompleted.value_or(""),
                     [this](MoreGameUrlResObject* p) { OnInstallApk(p); });
    }
    ShowServerText(FindComponent<engine::Text>(download, "desc"), material.buttonTextInitial.value_or(""));
    if (auto* value = FindComponent<engine::Image>(download, "value")) value->SetFillAmount(1);
}

void MoreGameViewVideo::Update() {
    // Nothing counts while paused, so time spent on the feedback page or away from the game does
    // not bring the reward nearer.
    if (mPauseTimes > 0 || mState == state::ending || isClosed()) return;
    MoreGameGroup* group = moreGameGroup();
    const MoreGameAdFormatInfo info =
        group ? group->adFormatInfo.value_or(MoreGameAdFormatInfo{}) : MoreGameAdFormatInfo{};
    const float dt = engine().time().deltaTime();
    mRewardTime -= dt;
    mPlayTime -= dt;
    mSkipTime -= dt;
    // An interstitial tells the seconds to its end, other formats those to the reward; 4.2 left
    // shows as 5.
    const int n = int(std::ceil(IsInterstitial() ? mPlayTime : mRewardTime));
    // Server texts: "{0}" is replaced as it stands, nothing else in them is read.
    if (mState == state::playing_skip) {
        SetIndicateText(MoreGameViewSplashFullScreen::ReplaceSeconds(info.skipTips.value_or(""), n));
    } else if (mState == state::playing) {
        SetIndicateText(MoreGameViewSplashFullScreen::ReplaceSeconds(info.closeTips.value_or(""), n));
        if (mSkipTime < 0) mState = state::playing_skip;
    }
    // This must stand before the end check. With the reward due at the very end, 15 of 15 seconds,
    // both clocks run out in one frame, and the ending would stop Update before the reward was
    // given. The new state matches neither text branch above, so the completion text stays.
    if (mRewardTime < 0 && mState != state::playing_rewardsGetted) {
        ShowCloseBtn();
        rewardsHasGetted = true;
        SetIndicateText(MoreGameViewSplashFullScreen::ReplaceSeconds(info.completeTips.value_or(""), n));
        engine::tween::AnchoredMoveX(RectOf(FindAll("Indicate")), -130, 0.3f);
        mState = state::playing_rewardsGetted;
    }
    if (mPlayTime < 0) Switch2Ending();
}

void MoreGameViewVideo::SetIndicateText(const std::string& text) {
    auto* label = FindComponent<engine::Text>("IndicateText");
    if (!label) return;
    ShowServerText(label, text);
    // Sized after the text is set, as preferredWidth must be the new text's: 200 gives a width of
    // 250, and the height is kept.
    if (auto* rect = RectOf(FindAll("Indicate")))
        rect->SetSizeDelta(Vec2(label->preferredWidth() + 50, rect->sizeDelta().y));
}

void MoreGameViewVideo::ShowCloseBtn() {
    engine::Node* close = FindAll("Close");
    if (!close) return;
    // Both the reward and the ending come here, so an earlier growth may still be waiting; it is
    // dropped, and the button grows from 0 again after a second.
    KillTweensOf(close);
    close->transform().SetLocalScale(engine::Vec3(0.f));
    engine::tween::Scale(close, 1.f, 0.15f).SetDelay(1.f);
    close->SetActive(true);
}

void MoreGameViewVideo::Switch2Ending() {
    ShowCloseBtn();
    engine::Node* card = FindAll("FloatFrame");
    // The ending can come before the card has risen. The delayed rise would then still be waiting
    // and bring the card up over the ending page, so it is killed before the card is sent down.
    KillTweensOf(card);
    engine::tween::AnchoredMoveY(RectOf(card), -150, 0.3f);
    ShowNode("Sound", false);
    ShowNode("EndingPage", true);
    if (auto* frame = RectOf(FindAll("EndingFrame"))) {
        frame->SetAnchoredPosition(Vec2(0, -100));
        engine::tween::AnchoredMoveY(frame, 50, 0.3f).SetEase(engine::Ease::OutBack);
    }
    ShowNode("Indicate", rewardsHasGetted);
    mState = state::ending;
    // This pause is not released, so a later loss and return of focus leaves the count at 1 and
    // the video still. A second call would add another, and the callers prevent that: Update stops
    // at the ending, the close button closes there, and the indicator acts only in playing_skip.
    SetPause(true);
}

void MoreGameViewVideo::ShowTips() {
    auto* tips = FindComponent<engine::CanvasGroup>("TipsFrame");
    if (!tips) return;
    tips->SetAlpha(1);
    KillTweensOf(tips->node());
    engine::tween::Fade(tips, 0, 1.f).SetDelay(1.f);
}

void MoreGameViewVideo::OnClickClose() {
    // Two steps: during play the button leads to the ending page, and only there does it close the
    // view.
    if (mState == state::ending)
        Close();
    else
        Switch2Ending();
}

void MoreGameViewVideo::OnClickIndicate() {
    // A skip leaves rewardsHasGetted as it is, so a rewarded ad ended this way before its time
    // tells the caller false.
    if (mState == state::playing_skip) Switch2Ending();
}

void MoreGameViewVideo::OnClickBackground() {
    if (MoreGameViewVideoDownloadButton* button = mDownloadButton.get())
        button->OnClick();
    else
        Present();
}

void MoreGameViewVideo::OnClickSound() {
    mMute = !mMute;
    if (engine::VideoPlayer* player = videoPlayer())
        for (int track = 0; track < kAudioTracks; ++track)
            player->SetDirectAudioMute(track, mMute);
    if (auto* sound = FindComponent<engine::Image>("Sound")) sound->LoadSprite(mMute ? kSoundOff : kSoundOn);
}

void MoreGameViewVideo::OnClickFeedback() {
    ShowNode("FeedbackPage", true);
    SetPause(true);
}

void MoreGameViewVideo::OnClickFeedbackPageCover() {
    // Releases the one pause that opening the page took; picking a reason is the other way out and
    // does the same.
    ShowNode("FeedbackPage", false);
    SetPause(false);
}

void MoreGameViewVideo::OnClickFeedbackItem(engine::Node* item) {
    auto* label = FindComponent<engine::Text>(item, "text");
    Feedback(label ? label->text() : std::string());
    if (auto* sound = RectOf(FindAll("Sound"))) sound->SetAnchoredPosition(Vec2(100, 0));
    ShowNode("FeedbackPage", false);
    // With its button gone the page cannot be opened again, so one showing reports at most one
    // reason.
    ShowNode("Feedback", false);
    SetPause(false);
    ShowTips();
}

void MoreGameViewVideo::OnInstallApk(MoreGameUrlResObject*) {
    // A finished download and the download button's callback both take the same path as a tap on
    // the ad, and so count as a click.
    Present();
}

void MoreGameViewVideo::OnApplicationFocus(bool focused) {
    // A gain takes back only the pause of this view's own loss: a gain on its own (as at start-up)
    // must not unbalance the count and let the video run under the feedback page or the ending.
    if (!focused && !mFocusPaused) {
        mFocusPaused = true;
        SetPause(true);
    } else if (focused && mFocusPaused) {
        mFocusPaused = false;
        SetPause(false);
    }
}

void MoreGameViewVideo::Close() {
    if (isClosed()) return;
    // The base close destroys the view: what the rewarded caller needs is taken out first. It is called
    // where the base calls back, before the manager hears of the close, so an ad it shows next keeps the
    // game muted.
    std::function<void(bool)> rewarded = std::move(onCloseWithRewards);
    onCloseWithRewards = nullptr;
    if (rewarded) {
        std::function<void()> closed = std::move(onInstanceClosed);
        // The caller's own close callback runs first, then the rewarded one. The result is copied
        // into the lambda because it runs after the teardown, when the view's fields must no
        // longer be read.
        onInstanceClosed = [closed = std::move(closed), rewarded = std::move(rewarded),
                            earned = rewardsHasGetted] {
            if (closed) closed();
            rewarded(earned);
        };
    }
    MoreGameView::Close();
}

void MoreGameViewVideo::TearDown() {
    // The base sets the closed flag, so a repeated call ends here. The group's path is cleared
    // before the base teardown, which releases the group: after it, moreGameGroup() would have
    // none to give and the path would stay behind.
    if (isClosed()) return;
    // The package belongs to this view: a later card or splash of the group has none to install.
    if (MoreGameGroup* group = moreGameGroup()) group->apkDiskPath.reset();
    if (MoreGameUrlResObject* package = mUrlApk.get()) package->Abort();
    MoreGameViewGenericity<MoreGameViewVideo>::TearDown();
    mAppIcon.reset();
    mEndingBackground.reset();
}

std::string MoreGameViewVideo::ScoreText(float rating) {
    // Infinity and NaN would print as words, so they show as "0.0". A rating of 4 gives "4.0",
    // with a point in every locale. The largest float has 39 digits before the point, so the
    // buffer holds any value.
    if (!std::isfinite(rating)) rating = 0;
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rating, std::chars_format::fixed, 1);
    if (error != std::errc()) return "0.0";
    return std::string(buffer, end);
}
