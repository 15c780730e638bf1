#pragma once
// The level's urgent mission during the race: a banner with the mission slides across at the start,
// then a thumbnail with the icon and the progress stays for the race. The race forwards every counted
// event and, after a finished normal race, has it pay. The mission lives and dies with the panel.
#include <memory>
#include <optional>

#include "data/state/urgent_task.h"
#include "data/tables/table_enums.h"
#include "engine/core/component.h"
#include "race/race_hud.h"
#include "ui/bound.h"
#include "ui/panel_factory.h"

namespace engine {
class Image;
class RawImage;
class RectTransform;
class Text;
}  // namespace engine

struct UrgentTaskTemplate;

class UrgentTaskPanel : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/UrgentTaskPanel";
    static constexpr const char* kGemSource = "UrgentTask";
    static constexpr const char* kEvent = "gt_urgent_task";
    // The banner's way in and out, and the completed thumbnail's height.
    static constexpr float kBannerTravel = 1200.f;
    static constexpr float kSlide = 0.3f;
    static constexpr float kBannerStay = 2.f;
    static constexpr float kCompletedHeight = 200.f;

    // Under the root canvas with the mission of the row started; none (logged) without a canvas or the
    // layout.
    static UrgentTaskPanel* Create(UrgentTaskTemplate* row) { return factory(row); }

private:
    static UrgentTaskPanel* Build(UrgentTaskTemplate* row);

public:
    static inline PanelFactory<UrgentTaskPanel*(UrgentTaskTemplate*)> factory{&Build};

    void Init(UrgentTaskTemplate* row);
    // Scrolls the raw image's texture by speed texture widths a second, without end.
    void FlowEffect(engine::RawImage* line, float speed);
    // One event of the race; only one of the mission's type counts, until it is completed.
    void Excute(UrgentTaskType type);
    // Settles the mission: a completed one pays its gems; either way its outcome is reported.
    void TakeRewards();
    // The banner while it slides in, with the way it has still to go to where it stays; none once it
    // stands there, leaves or is gone.
    std::optional<RaceHud::Landing> ComingBanner() const;

    std::unique_ptr<UrgentTask> mUrgentTask;

    Bound<engine::RectTransform> ccentry_RectTransform{this, "entry"};
    Bound<engine::Text> ccdesc_Text{this, "desc"};
    Bound<engine::RawImage> ccline1_RawImage{this, "line1"};
    Bound<engine::RawImage> ccline2_RawImage{this, "line2"};
    Bound<engine::RectTransform> ccthumbnail_RectTransform{this, "thumbnail"};
    Bound<engine::Image> ccicon_Image{this, "icon"};
    Bound<engine::Text> ccprogress_Text{this, "progress"};
    Bound<engine::RawImage> ccgetted_RawImage{this, "getted"};
};
