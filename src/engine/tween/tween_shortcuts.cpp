/*
 * Starts ready-made tweens for transforms, rect transforms, materials, the time scale and delayed
 * calls. The functions that take a node or component first check their pointers, logging an error
 * and returning an empty handle for a null one. They then wrap a property in a getter and a setter
 * and pass these to To, or build a punch, shake or rotation tween and add it to the engine's
 * Tweens. The link decides when a tween dies, and the target is what it can be found by; for rects
 * and materials the two differ.
 */
#include "engine/tween/tween_shortcuts.h"

#include "engine/core/log.h"
#include "engine/resources/material.h"
#include "engine/ui/rect_transform.h"

namespace engine::tween {

namespace {

// Takes an untyped pointer so that nodes, components and materials share one check. The caller has
// to return when this is false, because the code after it dereferences the pointer.
bool Check(const void* p, const char* what) {
    if (p) return true;
    LOG_ERROR("tween") << what << " tween without a target; not started";
    return false;
}

// Separates the node whose life bounds the tween from the object recorded as its target; a rect
// tween links to the node but is targeted at the rect. The node is dereferenced here, so callers
// check it first.
template <class T>
TweenHandle OnNode(Node* node, const void* target, std::function<T()> get, std::function<void(const T&)> set,
                   T end, float duration) {
    TweenHandle h = To<T>(node->engine(), node, std::move(get), std::move(set), end, duration);
    return h.SetTarget(target);
}

// The common case, where the node is both link and target.
template <class T>
TweenHandle OnNode(Node* node, std::function<T()> get, std::function<void(const T&)> set, T end,
                   float duration) {
    return OnNode<T>(node, node, std::move(get), std::move(set), end, duration);
}

// Keeps the other axes as they are at each step, so two axis tweens can run side by side.
TweenHandle Axis(Node* node, int axis, float v, float duration, bool local) {
    // Kept as a raw pointer in the closures, which works because the tween is linked to the node
    // that owns the transform. The local flag selects the space for reading and for writing alike;
    // mixing them would make the value jump under a moved parent.
    Transform* t = &node->transform();
    return OnNode<float>(
        node, [t, axis, local] { return (local ? t->localPosition() : t->position())[axis]; },
        [t, axis, local](const float& x) {
            Vec3 p = local ? t->localPosition() : t->position();
            p[axis] = x;
            if (local)
                t->SetLocalPosition(p);
            else
                t->SetPosition(p);
        },
        v, duration);
}

TweenHandle ScaleAxis(Node* node, int axis, float v, float duration) {
    Transform* t = &node->transform();
    return OnNode<float>(
        node, [t, axis] { return t->localScale()[axis]; },
        [t, axis](const float& x) {
            // Read again at each step, as in Axis, so ScaleX and ScaleY running together do not
            // undo each other.
            Vec3 s = t->localScale();
            s[axis] = x;
            t->SetLocalScale(s);
        },
        v, duration);
}

// Fast rotations blend quaternions, the shortest way. Beyond360 and relative ones blend the Euler
// angles themselves, so "+360 relative" turns once instead of standing still; which way is known only
// at the first update, once SetRelative has had its say.
class RotationTween : public Tween {
public:
    // What `to` means is still open here: it is an end rotation or, once relative is set, an
    // offset. Begin settles it.
    RotationTween(Transform* t, bool local, Vec3 to, RotateMode mode, float duration)
        : Tween(duration), t_(t), local_(local), to_(to), mode_(mode) {}

protected:
    // Fills one pair of start and end values and leaves the other at its defaults. From swaps the
    // ends: with a current angle of 30 and a relative 90, the target is 120, and the tween then
    // plays from 120 back to 30.
    void Begin() override {
        // Decided once and stored, so a later SetRelative cannot switch a running tween to the
        // pair that was never filled.
        euler_ = mode_ == RotateMode::Beyond360 || relative;
        if (euler_) {
            Vec3 current = local_ ? t_->localEulerAngles() : t_->eulerAngles();
            Vec3 target = relative ? current + to_ : to_;
            startEuler_ = from ? target : current;
            endEuler_ = from ? current : target;
        } else {
            Quat current = local_ ? t_->localRotation() : t_->rotation();
            // As a quaternion, a turn of 360 is the same orientation as none, which is why full
            // turns need the Euler branch.
            Quat target = math::Euler(to_);
            start_ = from ? target : current;
            end_ = from ? current : target;
        }
    }
    void Apply(float p) override {
        // The angles are blended as plain numbers and converted only for writing, so 0 to 720
        // passes through 360 and turns twice.
        Quat q = euler_ ? math::Euler(TweenValue<Vec3>::Blend(startEuler_, endEuler_, p))
                        : TweenValue<Quat>::Blend(start_, end_, p);
        if (local_)
            t_->SetLocalRotation(q);
        else
            t_->SetRotation(q);
    }
    // Steps the pair that Apply blends; stepping the other one would leave the loops repeating in
    // place.
    void NextLoop() override {
        if (euler_)
            TweenValue<Vec3>::Step(startEuler_, endEuler_);
        else
            TweenValue<Quat>::Step(start_, end_);
    }

private:
    // Needs SetLink to be called on the tween, which Rotation does right after making it.
    Transform* t_;  // the tween is bound to its node, so it never outlives it
    bool local_;
    Vec3 to_;
    RotateMode mode_;
    bool euler_ = false;
    Vec3 startEuler_{0.f}, endEuler_{0.f};
    Quat start_{1.f, 0.f, 0.f, 0.f}, end_{1.f, 0.f, 0.f, 0.f};
};

// Builds the tween directly instead of through OnNode, so link and target have to be set here.
// Both are set before Add, because t is moved away in that call.
TweenHandle Rotation(Node* node, Vec3 to, float duration, RotateMode mode, bool local) {
    auto t = std::make_shared<RotationTween>(&node->transform(), local, to, mode, duration);
    t->SetLink(node);
    t->target = node;
    return Tweens::Of(node->engine()).Add(std::move(t));
}

// Carries no value and exists for its delay and onComplete. With a duration of 0, the first update
// after the delay also finishes it.
class CallTween : public Tween {
public:
    CallTween() : Tween(0.f) {}

protected:
    void Begin() override {}
    void Apply(float) override {}
};

}  // namespace

// Sets no target of its own; a caller who wants to find the tween by target adds SetTarget to the
// handle.
TweenHandle To(Node* link, std::function<float()> get, std::function<void(const float&)> set, float end,
               float duration) {
    if (!Check(link, "float")) return {};
    // The explicit <float> selects the template. Without it the call could not be told apart from
    // the plain overload by its argument types as clearly.
    return To<float>(link->engine(), link, std::move(get), std::move(set), end, duration);
}

// Leaves the null check to To, so a missing link is logged there as a "float" tween.
TweenHandle Fade(Node* link, std::function<float()> get, std::function<void(const float&)> set, float alpha,
                 float duration) {
    return To(link, std::move(get), std::move(set), alpha, duration);
}

// Animates the alpha as a single float, so the rest of the colour does not have to be known when
// the tween is made.
TweenHandle FadeAlpha(Node* link, std::function<Color()> get, std::function<void(const Color&)> set,
                      float alpha, float duration) {
    if (!Check(link, "fade")) return {};
    return To<float>(
        link->engine(), link, [get] { return get().a; },
        [get, set](const float& a) {
            // Fetches the colour again at each step, so a change of red, green or blue made during
            // the fade survives.
            Color c = get();
            c.a = a;
            set(c);
        },
        alpha, duration);
}

// Unlike FadeAlpha, this writes all four components, so it overrides a fade running on the same
// colour.
TweenHandle ColorTo(Node* link, std::function<Color()> get, std::function<void(const Color&)> set, Color end,
                    float duration) {
    if (!Check(link, "colour")) return {};
    return To<Color>(link->engine(), link, std::move(get), std::move(set), end, duration);
}

// Works on whatever get and set reach. The value is read once when the tween begins, and the
// offset is added to that reading at each step.
TweenHandle Punch(Node* link, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 punch,
                  float duration, int vibrato, float elasticity) {
    if (!Check(link, "punch")) return {};
    auto t =
        std::make_shared<PunchTween>(std::move(get), std::move(set), punch, duration, vibrato, elasticity);
    // Linked before Add, since the pointer is moved from there.
    t->SetLink(link);
    return Tweens::Of(link->engine()).Add(std::move(t));
}

// The same shape as Punch, including the missing target; the wrappers below add the node as
// target.
TweenHandle Shake(Node* link, std::function<Vec3()> get, std::function<void(const Vec3&)> set, Vec3 strength,
                  float duration, int vibrato, float randomness, bool snapping, bool fadeOut) {
    if (!Check(link, "shake")) return {};
    auto t = std::make_shared<ShakeTween>(std::move(get), std::move(set), strength, duration, vibrato,
                                          randomness, snapping, fadeOut);
    t->SetLink(link);
    return Tweens::Of(link->engine()).Add(std::move(t));
}

// --- Transforms ---

TweenHandle Move(Node* node, Vec3 to, float duration) {
    // Comes before node->transform(), which would dereference a null node.
    if (!Check(node, "move")) return {};
    Transform* t = &node->transform();
    return OnNode<Vec3>(
        node, [t] { return t->position(); }, [t](const Vec3& p) { t->SetPosition(p); }, to, duration);
}
// The axis forms differ only in the index passed to Axis, 0 for x, 1 for y and 2 for z, and in the
// last argument, which is false for world space.
TweenHandle MoveX(Node* node, float x, float duration) {
    return Check(node, "move") ? Axis(node, 0, x, duration, false) : TweenHandle{};
}
TweenHandle MoveY(Node* node, float y, float duration) {
    return Check(node, "move") ? Axis(node, 1, y, duration, false) : TweenHandle{};
}
TweenHandle MoveZ(Node* node, float z, float duration) {
    return Check(node, "move") ? Axis(node, 2, z, duration, false) : TweenHandle{};
}

TweenHandle LocalMove(Node* node, Vec3 to, float duration) {
    if (!Check(node, "move")) return {};
    Transform* t = &node->transform();
    return OnNode<Vec3>(
        node, [t] { return t->localPosition(); }, [t](const Vec3& p) { t->SetLocalPosition(p); }, to,
        duration);
}
// Passing true makes Axis both read and write the local position.
TweenHandle LocalMoveX(Node* node, float x, float duration) {
    return Check(node, "move") ? Axis(node, 0, x, duration, true) : TweenHandle{};
}
TweenHandle LocalMoveY(Node* node, float y, float duration) {
    return Check(node, "move") ? Axis(node, 1, y, duration, true) : TweenHandle{};
}
TweenHandle LocalMoveZ(Node* node, float z, float duration) {
    return Check(node, "move") ? Axis(node, 2, z, duration, true) : TweenHandle{};
}

// Takes Euler angles, so `mode` matters: Beyond360 keeps full turns, while the other path blends
// quaternions unless the tween is made relative.
TweenHandle Rotate(Node* node, Vec3 to, float duration, RotateMode mode) {
    return Check(node, "rotate") ? Rotation(node, to, duration, mode, false) : TweenHandle{};
}
TweenHandle LocalRotate(Node* node, Vec3 to, float duration, RotateMode mode) {
    return Check(node, "rotate") ? Rotation(node, to, duration, mode, true) : TweenHandle{};
}
// Starts from a quaternion, which cannot hold more than one turn, so it uses the general OnNode
// path and has no mode.
TweenHandle Rotate(Node* node, Quat to, float duration) {
    if (!Check(node, "rotate")) return {};
    Transform* t = &node->transform();
    return OnNode<Quat>(
        node, [t] { return t->rotation(); }, [t](const Quat& q) { t->SetRotation(q); }, to, duration);
}

TweenHandle Scale(Node* node, Vec3 to, float duration) {
    if (!Check(node, "scale")) return {};
    Transform* t = &node->transform();
    return OnNode<Vec3>(
        node, [t] { return t->localScale(); }, [t](const Vec3& s) { t->SetLocalScale(s); }, to, duration);
}
// Spreads one factor over the three axes; the null check happens in the Vec3 overload.
TweenHandle Scale(Node* node, float to, float duration) {
    return Scale(node, Vec3(to), duration);
}
// Writes x alone, so it can run beside ScaleY and ScaleZ but competes with a Scale on the whole
// vector.
TweenHandle ScaleX(Node* node, float x, float duration) {
    return Check(node, "scale") ? ScaleAxis(node, 0, x, duration) : TweenHandle{};
}
TweenHandle ScaleY(Node* node, float y, float duration) {
    return Check(node, "scale") ? ScaleAxis(node, 1, y, duration) : TweenHandle{};
}
TweenHandle ScaleZ(Node* node, float z, float duration) {
    return Check(node, "scale") ? ScaleAxis(node, 2, z, duration) : TweenHandle{};
}

// Moves the local position, so the punch direction is in the parent's space. Each step writes the
// full vector from the base read at the start, so a move tween on the same node would fight with
// it.
TweenHandle PunchPosition(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!Check(node, "punch")) return {};
    Transform* t = &node->transform();
    return Punch(
               node, [t] { return t->localPosition(); }, [t](const Vec3& p) { t->SetLocalPosition(p); },
               punch, duration, vibrato, elasticity)
        .SetTarget(node);
}

// The punch is added to the scale, not multiplied. From scale 1 with punch 0.5 and vibrato 1, the
// halfway point gives 1 + 0.5 * 1 * 0.5 = 1.25.
TweenHandle PunchScale(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!Check(node, "punch")) return {};
    Transform* t = &node->transform();
    return Punch(
               node, [t] { return t->localScale(); }, [t](const Vec3& s) { t->SetLocalScale(s); }, punch,
               duration, vibrato, elasticity)
        .SetTarget(node);
}

// The offset is added to each Euler angle separately, and the sum is written back as Euler angles.
TweenHandle PunchRotation(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
    if (!Check(node, "punch")) return {};
    Transform* t = &node->transform();
    return Punch(
               node, [t] { return t->localEulerAngles(); }, [t](const Vec3& e) { t->SetLocalEulerAngles(e); },
               punch, duration, vibrato, elasticity)
        .SetTarget(node);
}

// Snapping rounds the offset and not the position: a node at 0.3 goes to 1.3 or -0.7, not to whole
// coordinates.
TweenHandle ShakePosition(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                          bool snapping, bool fadeOut) {
    if (!Check(node, "shake")) return {};
    Transform* t = &node->transform();
    return Shake(
               node, [t] { return t->localPosition(); }, [t](const Vec3& p) { t->SetLocalPosition(p); },
               strength, duration, vibrato, randomness, snapping, fadeOut)
        .SetTarget(node);
}

// Passes false for snapping, because rounding would turn offsets below half a unit into no
// movement and larger ones into jumps of a whole scale unit.
TweenHandle ShakeScale(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
    if (!Check(node, "shake")) return {};
    Transform* t = &node->transform();
    return Shake(
               node, [t] { return t->localScale(); }, [t](const Vec3& s) { t->SetLocalScale(s); }, strength,
               duration, vibrato, randomness, false, fadeOut)
        .SetTarget(node);
}

// Snapping is off here as well, so the angles can take fractional offsets.
TweenHandle ShakeRotation(Node* node, float duration, Vec3 strength, int vibrato, float randomness,
                          bool fadeOut) {
    if (!Check(node, "shake")) return {};
    Transform* t = &node->transform();
    return Shake(
               node, [t] { return t->localEulerAngles(); }, [t](const Vec3& e) { t->SetLocalEulerAngles(e); },
               strength, duration, vibrato, randomness, false, fadeOut)
        .SetTarget(node);
}

// --- Rect transforms ---

// The rect transform may be destroyed on its own, before its node: read and write it through a handle.
TweenHandle AnchoredMove(RectTransform* rect, Vec2 to, float duration) {
    // The order matters: rect->node() may only be evaluated once rect is known not to be null. The
    // short circuit also means a null rect logs one error instead of two.
    if (!Check(rect, "anchored move") || !Check(rect->node(), "anchored move")) return {};
    Weak<RectTransform> w(rect);
    // The zero returned for a destroyed rect goes nowhere, since the setter does nothing in the
    // same case. The tween itself runs on until its time is up or the node dies.
    return OnNode<Vec2>(
        rect->node(), rect, [w] { return w ? w->anchoredPosition() : Vec2(0.f); },
        [w](const Vec2& p) {
            if (w) w->SetAnchoredPosition(p);
        },
        to, duration);
}

TweenHandle AnchoredMoveX(RectTransform* rect, float x, float duration) {
    if (!Check(rect, "anchored move") || !Check(rect->node(), "anchored move")) return {};
    Weak<RectTransform> w(rect);
    return OnNode<float>(
        rect->node(), rect, [w] { return w ? w->anchoredPosition().x : 0.f; },
        [w](const float& v) {
            // Takes y from the rect at this step, so AnchoredMoveY can run at the same time.
            if (w) w->SetAnchoredPosition(Vec2(v, w->anchoredPosition().y));
        },
        x, duration);
}

TweenHandle AnchoredMoveY(RectTransform* rect, float y, float duration) {
    if (!Check(rect, "anchored move") || !Check(rect->node(), "anchored move")) return {};
    Weak<RectTransform> w(rect);
    return OnNode<float>(
        rect->node(), rect, [w] { return w ? w->anchoredPosition().y : 0.f; },
        [w](const float& v) {
            // Keeps the current x, the counterpart of AnchoredMoveX.
            if (w) w->SetAnchoredPosition(Vec2(w->anchoredPosition().x, v));
        },
        y, duration);
}

// Writes both dimensions at each step, so two of these on one rect override each other.
TweenHandle SizeDelta(RectTransform* rect, Vec2 to, float duration) {
    if (!Check(rect, "size") || !Check(rect->node(), "size")) return {};
    Weak<RectTransform> w(rect);
    return OnNode<Vec2>(
        rect->node(), rect, [w] { return w ? w->sizeDelta() : Vec2(0.f); },
        [w](const Vec2& s) {
            if (w) w->SetSizeDelta(s);
        },
        to, duration);
}

TweenHandle PunchAnchored(RectTransform* rect, Vec2 punch, float duration, int vibrato, float elasticity) {
    if (!Check(rect, "punch") || !Check(rect->node(), "punch")) return {};
    Weak<RectTransform> w(rect);
    // PunchTween works in three dimensions, so the position is lifted with z = 0 and cut back to
    // two on writing. The punch has z = 0 as well, so nothing is lost.
    return Punch(
               rect->node(), [w] { return w ? Vec3(w->anchoredPosition(), 0.f) : Vec3(0.f); },
               [w](const Vec3& p) {
                   if (w) w->SetAnchoredPosition(Vec2(p));
               },
               Vec3(punch, 0.f), duration, vibrato, elasticity)
        .SetTarget(rect);
}

// --- Materials ---

TweenHandle MaterialColor(Node* link, std::shared_ptr<Material> material, Color to, float duration) {
    // Both are required: the material holds the value, and the link supplies the engine and the
    // lifetime.
    if (!Check(material.get(), "material colour") || !Check(link, "material colour")) return {};
    Material* m = material.get();
    // The closures hold the shared pointer, so the material stays alive as long as the tween does,
    // even if the link drops it. This also keeps the raw pointer used as target valid.
    return To<Color>(
               link->engine(), link, [material] { return material->color(); },
               [material](const Color& c) { material->SetColor(c); }, to, duration)
        .SetTarget(m);
}

TweenHandle MaterialFloat(Node* link, std::shared_ptr<Material> material, std::string property, float to,
                          float duration) {
    if (!Check(material.get(), "material float") || !Check(link, "material float")) return {};
    Material* m = material.get();
    // The property name is copied into both closures, so it does not depend on the caller's
    // string.
    return To<float>(
               link->engine(), link, [material, property] { return material->GetFloat(property); },
               [material, property](const float& v) { material->SetFloat(property, v); }, to, duration)
        .SetTarget(m);
}

// --- The clock ---

TweenHandle TimeScale(Engine& engine, float to, float duration) {
    Time* time = &engine.time();
    // There is no node to link to, so the tween runs until it finishes or is killed. It has to be
    // unscaled: on scaled time, a tween towards 0 would slow its own clock and never arrive.
    return To<float>(
               engine, nullptr, [time] { return time->timeScale(); },
               [time](const float& s) { time->SetTimeScale(s); }, to, duration)
        .SetUnscaled(true)
        .SetEase(Ease::Linear)
        .SetTarget(time);
}

// Even with a delay of 0, fn runs from the tween's update and not inside this call. Killing the
// handle before then cancels it, while completing the handle runs fn early. No node is linked, so
// fn must not rely on one still existing unless the caller adds SetLink.
TweenHandle DelayedCall(Engine& engine, float delay, std::function<void()> fn) {
    auto t = std::make_shared<CallTween>();
    t->delay = delay > 0.f ? delay : 0.f;
    t->onComplete = std::move(fn);
    return Tweens::Of(engine).Add(std::move(t));
}

}  // namespace engine::tween
