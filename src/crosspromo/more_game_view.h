#pragma once
// The base of the cross-promotion views: it binds one ad group, plays the ad's media in the frame
// node "VideoPlayer" (a looping video, one picture, or a slide show that cross-fades its pictures)
// and tells the manager what the player saw and did through static events, which the manager turns
// into reports, a click's action and the full-screen switch of the game's sound and banner.
//
// Closing tears the view down at once (group released, media freed, slot cleared), hides its node
// and asks the engine to destroy it at the end of the frame; the close callback and onClosed run
// after that and never reach back into the view.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "engine/core/subscriptions.h"
#include "engine/tween/tween.h"
#include "ui/zp_utils.h"

namespace engine {
class Button;
class Material;
class RawImage;
class RenderTexture;
class Text;
class Texture;
class VideoPlayer;
}  // namespace engine

class MoreGameGroup;

class MoreGameView : public engine::Component {
public:
    // Pictures larger than this a side are refused from their header, before any decoding.
    static constexpr int kMaxPictureSide = 4096;
    // What one ad's pictures may take: an ad may name any number, and a few bytes of PNG can ask for
    // 64 MiB of pixels. Past either bound, the rest are left out.
    static constexpr size_t kMaxPictures = 8;
    static constexpr uint64_t kMaxPicturePixelBytes = uint64_t(kMaxPictureSide) * kMaxPictureSide * 4u;
    static constexpr const char* kFrameNode = "VideoPlayer";
    static constexpr const char* kMaskNode = "__RectMask__";
    static constexpr const char* kMultiTexShader = "ZP/UI/MultiTex";

    static inline engine::ProcessEvent<MoreGameGroup*> onClick;
    static inline engine::ProcessEvent<MoreGameGroup*, const std::string&> onFeedback;
    static inline engine::ProcessEvent<MoreGameGroup*> onDisplay;
    static inline engine::ProcessEvent<MoreGameGroup*> onClosed;

    // This view's own close callback, set by the show operations.
    std::function<void()> onInstanceClosed;

    MoreGameGroup* moreGameGroup() const { return moreGameGroup_.get(); }
    engine::VideoPlayer* videoPlayer() const { return videoPlayer_.get(); }

    std::vector<std::shared_ptr<engine::Texture>> mTextureSheet;
    std::shared_ptr<engine::Material> mMultiTexMaterial;
    std::shared_ptr<engine::RenderTexture> mVideoRT;
    int mSlideIndex = 0;

    // Binds the group (it becomes Displaying), plays its media, raises onDisplay.
    virtual void Display(MoreGameGroup* group);
    // Tears down, destroys the node, then runs onInstanceClosed and raises onClosed. Once only.
    virtual void Close();
    // The ad was tapped: the manager opens its target and reports the click.
    void Present();
    void Feedback(const std::string& text);
    // The named descendant's text, when it has one, shown as the server's words are.
    void SetText(std::string_view nodeName, const std::string& text);
    // How every view shows the server's words: never read as markup (a size tag could ask for a glyph
    // raster of gigabytes), and shaped as the game's own texts are, or Farsi shows its letters unjoined.
    // None for no label.
    static void ShowServerText(engine::Text* label, std::string_view text);

    // A direct child by name; none for no parent.
    static engine::Node* Find(const engine::Node* parent, std::string_view name);
    engine::Node* Find(std::string_view name) const { return Find(node(), name); }
    // Direct children first, then each child's subtree in order: the UI kit's node search.
    static engine::Node* FindAll(const engine::Node* parent, std::string_view name);
    engine::Node* FindAll(std::string_view name) const { return FindAll(node(), name); }
    template <class T>
    static T* FindComponent(const engine::Node* parent, std::string_view name) {
        return ZPUtils::FindComponent<T>(parent, name);
    }
    template <class T>
    T* FindComponent(std::string_view name) const {
        return FindComponent<T>(node(), name);
    }

    // The media player: it plays in the frame at the size the layout gives the frame.
    void PlayContent();
    void SlideImage(float delay);

    // Every node this kind's layout must hold is there, or one error line names the first one
    // missing and the view must not be shown.
    bool CheckLayout() const;
    // Whether the ad has something to show: a video, no pictures, or a picture of a format the game reads
    // (its first bytes tell). An ad whose pictures are all unreadable would show an empty frame and be
    // reported as seen: the show operations refuse it and let its group go, and one line says so once.
    static bool HasMediaToShow(const MoreGameGroup& group);
    // The bytes are of a format the game reads (PNG, JPEG); else the picture at `where` is left out, and
    // told about once: a file refused at every show said so at every show.
    static bool ReadableFormat(std::string_view bytes, const std::string& where);
    // Lets the view go without showing it (a refused show): slot cleared, nothing reported.
    void Discard();
    bool isClosed() const { return tornDown_; }

    // The size a picture of w x h takes in a frame: covering it (FitOutside) or inside it.
    static engine::Vec2 FitSize(engine::Vec2 frame, int w, int h, bool fitOutside);

    static void ResetForTests() {
        onClick.Clear();
        onFeedback.Clear();
        onDisplay.Clear();
        onClosed.Clear();
    }

protected:
    // The layout's fixed labels ("@" keys) in the player's language.
    void Awake() override;
    void OnDestroy() override;
    // Places the content that waited for its frame's size.
    void LateUpdate() override;
    // The nodes (and their components) the kind needs; "" when all are there, else the first missing.
    virtual std::string MissingNode() const;
    // Releases the group and the media and clears the kind's slot; runs once, from Close, a refusal
    // or the destruction, whichever comes first.
    virtual void TearDown();
    // The button on node (or on the view's root for none) calls fn when tapped.
    void OnTap(engine::Node* node, std::function<void()> fn);
    // "" when the named descendant is there with a T, else what is missing.
    template <class T>
    std::string Require(std::string_view name, const char* component) const {
        engine::Node* n = FindAll(name);
        if (!n) return "\"" + std::string(name) + "\"";
        if (!n->GetComponent<T>()) return "\"" + std::string(name) + "\" with a " + component;
        return {};
    }

private:
    struct DecodedPicture {
        std::filesystem::path file;
        std::shared_ptr<engine::Texture> texture;  // none when it did not decode, and why
        std::string why;
    };
    // Reads the ad's pictures within the bounds above and decodes them on the engine's worker;
    // ShowPictures lays them out when they come back.
    void LoadPictures(engine::Vec2 frameSize);
    void ShowPictures(const std::vector<DecodedPicture>& pictures, engine::Vec2 frameSize);
    // Pictures on disk of a format the game does not read, by path, and ads refused for them: told once.
    static std::set<std::string>& RefusedPictures();
    void ReleaseMedia();
    // The frame's rect is the layout's (or nothing will ever lay it out).
    bool FrameLaidOut() const;
    void PlaceContent();

    engine::Weak<MoreGameGroup> moreGameGroup_;
    engine::Weak<engine::VideoPlayer> videoPlayer_;
    engine::Weak<engine::RawImage> frame_;
    bool contentPending_ = false;
    engine::TweenHandle slide_;
    engine::Subscriptions taps_;
    bool tornDown_ = false;
    // Set when the view goes: the pictures still decoding are not wanted.
    std::shared_ptr<std::atomic<bool>> picturesCancelled_;
};
