#include "crosspromo/more_game_view.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/picture_header.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/core/worker.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/resources/material.h"
#include "engine/resources/picture_decode.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_player.h"
#include "ui/text_labels.h"

using engine::Vec2;

void MoreGameView::Display(MoreGameGroup* group) {
    moreGameGroup_ = group;
    if (group) group->Display();
    PlayContent();
    onDisplay.Raise(group);
}

void MoreGameView::Close() {
    if (tornDown_) return;
    // Everything the steps after the teardown need is taken out of the view first: the callback may
    // show another view or load a scene, and nothing of this one is read after it.
    std::function<void()> closed = std::move(onInstanceClosed);
    onInstanceClosed = nullptr;
    const engine::Weak<MoreGameGroup> group = moreGameGroup_;
    engine::Engine& owner = engine();
    engine::Node* root = node();
    TearDown();
    root->SetActive(false);
    owner.Destroy(root);
    if (closed) closed();
    onClosed.Raise(group.get());
}

void MoreGameView::Discard() {
    TearDown();
}

void MoreGameView::Present() {
    if (MoreGameGroup* group = moreGameGroup()) onClick.Raise(group);
}

void MoreGameView::Feedback(const std::string& text) {
    if (MoreGameGroup* group = moreGameGroup()) onFeedback.Raise(group, text);
}

void MoreGameView::SetText(std::string_view nodeName, const std::string& text) {
    ShowServerText(FindComponent<engine::Text>(nodeName), text);
}

void MoreGameView::ShowServerText(engine::Text* label, std::string_view text) {
    if (!label) return;
    label->richText = false;
    label->SetText(engine::TextShaper::Shape(text));
}

engine::Node* MoreGameView::Find(const engine::Node* parent, std::string_view name) {
    return ZPUtils::FindSceneNodeByName(parent, name);
}

engine::Node* MoreGameView::FindAll(const engine::Node* parent, std::string_view name) {
    return ZPUtils::FindSceneNodeByNameInAllChildren(parent, name);
}

bool MoreGameView::CheckLayout() const {
    const std::string missing = MissingNode();
    if (missing.empty()) return true;
    LOG_ERROR("moregame") << "the layout '" << node()->name() << "' has no " << missing
                          << ": the ad is not shown";
    return false;
}

std::string MoreGameView::MissingNode() const {
    return Require<engine::RawImage>(kFrameNode, "raw image");
}

void MoreGameView::OnTap(engine::Node* on, std::function<void()> fn) {
    auto* button = on ? on->GetComponent<engine::Button>() : GetComponent<engine::Button>();
    if (!button) return;
    taps_.Add(button, button->onClick, std::move(fn));
}

Vec2 MoreGameView::FitSize(Vec2 frame, int w, int h, bool fitOutside) {
    if (w <= 0 || h <= 0) return frame;
    const float sx = frame.x / float(w), sy = frame.y / float(h);
    const float s = fitOutside ? std::max(sx, sy) : std::min(sx, sy);
    return Vec2(s * float(w), s * float(h));
}

void MoreGameView::PlayContent() {
    MoreGameGroup* group = moreGameGroup();
    auto* frame = FindComponent<engine::RawImage>(kFrameNode);
    if (!group || !frame) return;
    frame_ = frame;
    // A view shown while its page is still being made (the home page shows its card from the scene's
    // Awake, before the page's canvas is up) has a frame of no size yet: what it shows is placed on the
    // first frame the layout has given the frame its size.
    contentPending_ = !FrameLaidOut();
    if (!contentPending_) PlaceContent();
}

bool MoreGameView::FrameLaidOut() const {
    engine::RawImage* frame = frame_.get();
    auto* rect = frame ? frame->rectTransform() : nullptr;
    auto* ui = engine::UiSystem::Of(engine());
    if (!rect || !ui) return true;
    ui->UpdateLayout();
    if (!rect->layoutStale()) return true;
    // Only a canvas lays a frame out: without one above it, it is taken as it is.
    for (engine::Node* n = frame->node()->parent(); n; n = n->parent())
        if (n->GetComponent<engine::Canvas>()) return false;
    return true;
}

void MoreGameView::LateUpdate() {
    if (!contentPending_ || tornDown_ || !FrameLaidOut()) return;
    contentPending_ = false;
    PlaceContent();
}

void MoreGameView::PlaceContent() {
    MoreGameGroup* group = moreGameGroup();
    engine::RawImage* frame = frame_.get();
    if (!group || !frame) return;
    auto* rect = frame->rectTransform();
    if (!rect) return;
    // Centre anchors with the size it has now, so the frame keeps its size whatever is shown in it.
    const Vec2 size(rect->rect().width, rect->rect().height);
    rect->SetAnchorMin(Vec2(0.5f));
    rect->SetAnchorMax(Vec2(0.5f));
    rect->SetSizeDelta(size);
    frame->SetColor(engine::Color::White());

    const MoreGameAdFormatInfo info = group->adFormatInfo.value_or(MoreGameAdFormatInfo{});
    const MoreGameMaterial& material = group->material;
    if (material.video) {
        // The player draws its pictures into this target; black until the first one comes.
        if (auto* rs = engine::RenderSystem::Of(engine())) {
            mVideoRT = rs->GetTemporary(std::max(1, int(size.x)), std::max(1, int(size.y)));
            rs->Clear(mVideoRT.get(), engine::Color::Black());
            frame->texture = mVideoRT;
        } else {
            LOG_WARN("moregame") << "no renderer: the video of site '" << group->mSiteName
                                 << "' has no frame";
        }
        auto* player = frame->GetComponent<engine::VideoPlayer>();
        if (!player) player = frame->node()->AddComponent<engine::VideoPlayer>();
        player->targetTexture = mVideoRT;
        player->playOnAwake = true;
        player->isLooping = true;
        player->url = material.video->diskPath.string();
        player->aspectRatio = info.aspectRatio;
        videoPlayer_ = player;
        // A broken download: the file goes, so the group fetches it again, as a broken picture is.
        player->errorReceived.Subscribe(
            [file = material.video->diskPath](engine::VideoPlayer* p, const std::string&) {
                if (!p->fileIsBroken() || !engine::Files::Exists(file)) return;
                engine::Files::DeleteFile(file);
                LOG_WARN("moregame") << "the video " << file.string() << " does not play: deleted";
            },
            this);
        player->Play();
    } else if (!material.images.empty()) {
        LoadPictures(size);
    }
}

std::set<std::string>& MoreGameView::RefusedPictures() {
    static std::set<std::string> refused;
    static engine::ProcessResetOnce once;
    once.Arm([] { refused.clear(); });
    return refused;
}

bool MoreGameView::ReadableFormat(std::string_view bytes, const std::string& where) {
    if (engine::SniffPicture(bytes) != engine::PictureKind::Other) return true;
    // A format the game does not read (WebP, GIF, ...): fetching it again would bring the same bytes, so
    // the file stays, and is only told about once.
    if (RefusedPictures().insert(where).second)
        LOG_WARN("moregame") << "the picture " << where << " is neither a PNG nor a JPEG: left out";
    return false;
}

bool MoreGameView::HasMediaToShow(const MoreGameGroup& group) {
    const MoreGameMaterial& material = group.material;
    if (material.video || material.images.empty()) return true;
    bool readable = false;
    for (const FileRes& picture : material.images) {
        std::optional<std::string> bytes = engine::Files::ReadAll(picture.diskPath);
        // A file that cannot be read now is the picture code's to tell about; only the format decides here.
        if (!bytes || bytes->empty() || ReadableFormat(*bytes, picture.diskPath.string())) readable = true;
    }
    if (readable) return true;
    const std::string ad = group.mSiteName + "#" + std::to_string(material.adId) + "#" +
                           material.images.front().diskPath.string();
    if (RefusedPictures().insert(ad).second)
        LOG_WARN("moregame")
            << "no picture of the ad " << material.adId << " of site '" << group.mSiteName
            << "' is a PNG or a JPEG: the ad is not shown, and the site fetches its next one";
    return false;
}

void MoreGameView::LoadPictures(Vec2 size) {
    MoreGameGroup* group = moreGameGroup();
    const std::vector<FileRes>& images = group->material.images;
    struct Picture {
        std::filesystem::path file;
        std::string bytes;
    };
    std::vector<Picture> pictures;
    uint64_t pixelBytes = 0;
    for (const FileRes& picture : images) {
        if (pictures.size() == kMaxPictures) {
            LOG_WARN("moregame") << "the ad of site '" << group->mSiteName << "' names " << images.size()
                                 << " pictures: the first " << kMaxPictures << " that read are shown";
            break;
        }
        const std::string where = picture.diskPath.string();
        std::optional<std::string> bytes = engine::Files::ReadAll(picture.diskPath);
        if (!bytes) {
            LOG_WARN("moregame") << "the picture " << where << " cannot be read: left out";
            continue;
        }
        int w = 0, h = 0;
        const bool sized = PictureHeader::ReadSize(*bytes, w, h);
        if (sized && (w > kMaxPictureSide || h > kMaxPictureSide)) {
            LOG_WARN("moregame") << "the picture " << where << " is " << w << " x " << h << ", more than "
                                 << kMaxPictureSide << " pixels a side: left out";
            continue;
        }
        if (!bytes->empty() && !ReadableFormat(*bytes, where)) continue;
        // The decoders make no more than the header says, so the header is what the pixels will cost.
        const uint64_t cost = sized && w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) * 4u : 0;
        if (pixelBytes + cost > kMaxPicturePixelBytes) {
            LOG_WARN("moregame") << "the picture " << where << " would take the ad's pictures past "
                                 << (kMaxPicturePixelBytes >> 20) << " MiB of pixels: left out";
            continue;
        }
        pixelBytes += cost;
        pictures.push_back({picture.diskPath, std::move(*bytes)});
    }
    if (pictures.empty()) return;

    // A picture can take a second to decode: off the main thread, shown when it is done.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    picturesCancelled_ = cancelled;
    engine::Worker::Of(engine()).Post([pictures = std::move(pictures), cancelled,
                                       self = engine::Weak<MoreGameView>(this),
                                       size]() mutable -> engine::Worker::Done {
        auto decoded = std::make_shared<std::vector<DecodedPicture>>();
        // A closed view, or the game quitting (which closes every view), ends the picture under way too.
        const std::function<bool()> closed = [&cancelled] { return cancelled->load(); };
        for (Picture& picture : pictures) {
            if (*cancelled) return nullptr;
            std::string why;
            std::shared_ptr<engine::Texture> texture = engine::DecodePicture(picture.bytes, why, closed);
            if (*cancelled) return nullptr;  // nothing for a view that is gone
            std::string().swap(picture.bytes);
            decoded->push_back({std::move(picture.file), std::move(texture), std::move(why)});
        }
        return [self, decoded, size] {
            if (MoreGameView* view = self.get()) view->ShowPictures(*decoded, size);
        };
    });
}

void MoreGameView::ShowPictures(const std::vector<DecodedPicture>& pictures, Vec2 size) {
    engine::RawImage* shown = frame_.get();
    MoreGameGroup* group = moreGameGroup();
    if (tornDown_ || !shown || !group) return;
    engine::RawImage& frame = *shown;
    for (const DecodedPicture& picture : pictures) {
        const std::string where = picture.file.string();
        const std::shared_ptr<engine::Texture>& texture = picture.texture;
        if (!texture || texture->width() <= 0 || texture->height() <= 0) {
            // A broken download: the file goes, so the group fetches it again next time round.
            LOG_WARN("moregame") << "the picture " << where << " does not decode (" << picture.why
                                 << "): left out and deleted";
            engine::Files::DeleteFile(picture.file);
            continue;
        }
        texture->wrapMode = engine::TextureWrapMode::Clamp;
        mTextureSheet.push_back(texture);
    }
    if (mTextureSheet.empty()) return;

    // The mask takes the frame's place and first extent; the picture inside is clipped to it.
    engine::Node* frameNode = frame.node();
    engine::Node* parent = frameNode->parent();
    auto* rect = frame.rectTransform();
    engine::Node* mask = parent ? parent->CreateChild(kMaskNode) : engine().CreateNode(kMaskNode);
    mask->SetLayer(frameNode->layer());
    auto* maskRect = mask->AddComponent<engine::RectTransform>();
    mask->AddComponent<engine::RectMask>();
    maskRect->SetAnchorMin(Vec2(0.5f));
    maskRect->SetAnchorMax(Vec2(0.5f));
    maskRect->SetPivot(Vec2(0.5f));
    maskRect->SetAnchoredPosition(rect->anchoredPosition() + (Vec2(0.5f) - rect->pivot()) * size);
    maskRect->SetSizeDelta(size);
    mask->transform().SetLocalRotation(frameNode->transform().localRotation());
    mask->transform().SetLocalScale(frameNode->transform().localScale());
    mask->SetSiblingIndex(frameNode->siblingIndex());
    frameNode->SetParent(mask, false);
    frameNode->transform().SetLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
    frameNode->transform().SetLocalScale(engine::Vec3(1.f));
    rect->SetPivot(Vec2(0.5f));
    rect->SetAnchoredPosition(Vec2(0.f));

    const MoreGameAdFormatInfo info = group->adFormatInfo.value_or(MoreGameAdFormatInfo{});
    const auto& first = mTextureSheet.front();
    rect->SetSizeDelta(FitSize(size, first->width(), first->height(),
                               info.aspectRatio == engine::VideoAspectRatio::FitOutside));
    if (mTextureSheet.size() == 1) {
        frame.texture = first;
        return;
    }
    mMultiTexMaterial = std::make_shared<engine::Material>();
    mMultiTexMaterial->SetShader(kMultiTexShader);
    frame.material = mMultiTexMaterial;
    SlideImage(1.f);
}

void MoreGameView::SlideImage(float delay) {
    engine::RawImage* frame = frame_.get();
    if (tornDown_ || !frame || mTextureSheet.empty() || !mMultiTexMaterial) return;
    const size_t count = mTextureSheet.size();
    frame->texture = mTextureSheet[size_t(mSlideIndex) % count];
    ++mSlideIndex;
    mMultiTexMaterial->SetTexture("_SecondTex", mTextureSheet[size_t(mSlideIndex) % count]);
    mMultiTexMaterial->SetFloat("_SecondTexFade", 0.f);
    // Bound to the view's node: the next slide never comes to a view that is gone.
    slide_ = engine::tween::MaterialFloat(node(), mMultiTexMaterial, "_SecondTexFade", 1.f, 1.f)
                 .SetEase(engine::Ease::InOutSine)
                 .SetDelay(delay)
                 .SetUnscaled()
                 .OnComplete([this] { SlideImage(1.f); });
}

void MoreGameView::Awake() {
    TextLabels::Fill(node());
}

void MoreGameView::OnDestroy() {
    TearDown();
}

void MoreGameView::TearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    // The taps hold this view itself, and a button on another object can outlive it.
    taps_.Clear();
    slide_.Kill();
    if (picturesCancelled_) *picturesCancelled_ = true;
    MoreGameGroup* group = moreGameGroup_.get();
    moreGameGroup_.reset();
    if (group) group->Release();
    ReleaseMedia();
}

void MoreGameView::ReleaseMedia() {
    if (engine::VideoPlayer* player = videoPlayer_.get()) {
        player->errorReceived.UnsubscribeOwner(this);
        player->Stop();
        player->targetTexture.reset();
    }
    videoPlayer_.reset();
    if (engine::RawImage* frame = frame_.get()) {
        frame->texture.reset();
        frame->material.reset();
    }
    if (mVideoRT) {
        if (auto* rs = engine::RenderSystem::Of(engine())) rs->ReleaseTemporary(mVideoRT);
        mVideoRT.reset();
    }
    mTextureSheet.clear();
    mMultiTexMaterial.reset();
}
