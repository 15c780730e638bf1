/*
 * Reads a list of tween steps from a prefab and plays them while the component is enabled.
 * ReadFields fills the list once per component; OnEnable puts the node back to its remembered pose
 * and starts one tween per step, and OnDisable kills them through the id they share. Steps run
 * side by side, not one after another.
 */
#include "ui/tween_loop.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefab/field_reader.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

// A missing list leaves no steps, and a malformed entry is reported and skipped without losing the
// rest. Fields an entry leaves out keep the defaults of Step.
void TweenLoop::ReadFields(TweenLoop& loop, engine::FieldReader& r) {
    r.Read("unscaled", loop.unscaled);
    const nlohmann::json* list = r.Raw("tweens");
    if (!list) return;
    if (!list->is_array()) {
        r.Error("tweens", "should be a list of tweens");
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_object()) {
            r.Error("tweens", "entry " + std::to_string(i) + " is not an object; left out");
            continue;
        }
        // The entry gets its own reader whose place names the index, so an error points at
        // "tweens[2]" and not just at the list.
        engine::FieldReader e(entry, r.where() + ": tweens[" + std::to_string(i) + "]");
        Step s;
        e.ReadEnum(
            "kind", s.kind,
            {{"rotate", Kind::rotate}, {"scale", Kind::scale}, {"fade", Kind::fade}, {"move", Kind::move}});
        if (s.kind == Kind::rotate || s.kind == Kind::move) {
            e.Read("to", s.to);
        } else if (const nlohmann::json* to = entry.find("to") != entry.end() ? &entry["to"] : nullptr;
                   to && to->is_number()) {
            // One number serves both kinds: 1.2 gives a uniform scale of (1.2, 1.2, 1.2) and an
            // alpha of 1.2, and the kind decides which is used.
            float v = 0.f;
            e.Read("to", v);
            s.to = engine::Vec3(v);
            s.alpha = v;
        } else {
            e.Read("to", s.to);
        }
        e.Read("duration", s.duration);
        e.Read("delay", s.delay);
        std::string ease;
        if (e.Read("ease", ease)) {
            if (auto parsed = engine::ParseEase(ease))
                s.ease = *parsed;
            else
                e.Error("ease", "names no ease; Linear kept");
        }
        e.ReadEnum("loop", s.loop,
                   {{"Restart", engine::LoopType::Restart},
                    {"Yoyo", engine::LoopType::Yoyo},
                    {"Incremental", engine::LoopType::Incremental}});
        e.Read("loops", s.loops);
        e.ReportUnused({});
        loop.tweens.push_back(s);
    }
}

void TweenLoop::OnEnable() {
    engine::Node* n = node();
    engine::Transform& t = n->transform();
    // Every activation starts from the authored pose, not from wherever the last loop stopped.
    if (!posed_) {
        // Taken on the first activation only, since a later one may find the node part-way through
        // a loop.
        rotation_ = t.localRotation();
        scale_ = t.localScale();
        position_ = t.localPosition();
        if (auto* rect = n->GetComponent<engine::RectTransform>()) anchored_ = rect->anchoredPosition();
        posed_ = true;
    }
    t.SetLocalRotation(rotation_);
    t.SetLocalScale(scale_);
    auto* rect = n->GetComponent<engine::RectTransform>();
    if (rect)
        rect->SetAnchoredPosition(anchored_);
    else
        t.SetLocalPosition(position_);
    for (const Step& s : tweens) {
        engine::TweenHandle h;
        switch (s.kind) {
            case Kind::rotate:
                h = engine::tween::LocalRotate(n, s.to, s.duration, engine::RotateMode::Beyond360);
                // Relative to the rotation restored above: the default (0, 0, -360) is one whole
                // turn, which Beyond360 keeps from collapsing to no turn at all.
                h.SetRelative();
                break;
            case Kind::scale:
                h = engine::tween::Scale(n, s.to, s.duration);
                break;
            case Kind::fade:
                if (auto* g = n->GetComponent<engine::CanvasGroup>())
                    h = engine::tween::Fade(g, s.alpha, s.duration);
                else if (auto* gr = n->GetComponent<engine::Graphic>())
                    h = engine::tween::Fade(gr, s.alpha, s.duration);
                break;
            case Kind::move:
                // A rect's place is its anchored position: the layout pass would undo a moved transform.
                if (rect)
                    h = engine::tween::AnchoredMove(rect, engine::Vec2(s.to), s.duration);
                else
                    h = engine::tween::LocalMove(n, s.to, s.duration);
                h.SetRelative();
                break;
        }
        h.SetEase(s.ease)
            .SetDelay(s.delay)
            .SetLoops(s.loops, s.loop)
            .SetUnscaled(unscaled)
            .SetLink(n)
            .SetId(this);
    }
}

// Every step carries this component as its id, so one call stops them all. The node stays where it
// stopped until the next OnEnable restores its pose.
void TweenLoop::OnDisable() {
    engine::Tweens::Of(engine()).Kill(this);
}
