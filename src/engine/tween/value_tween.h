#pragma once
// A tween of any float, vector, colour or rotation through a getter and a setter.
#include <functional>

#include "engine/core/mathx.h"
#include "engine/tween/tween.h"

namespace engine {

// How each value type blends, offsets and steps from loop to loop.
template <class T>
struct TweenValue {
    static T Blend(const T& a, const T& b, float p) { return a + (b - a) * p; }
    static T Offset(const T& base, const T& by) { return base + by; }
    // Incremental loops: the next loop covers the same change again, from where this one ended.
    static void Step(T& start, T& end) {
        T change = end - start;
        start = end;
        end = end + change;
    }
};

template <>
struct TweenValue<Color> {
    static Color Blend(const Color& a, const Color& b, float p) {
        return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p, a.a + (b.a - a.a) * p};
    }
    static Color Offset(const Color& c, const Color& by) {
        return {c.r + by.r, c.g + by.g, c.b + by.b, c.a + by.a};
    }
    static void Step(Color& start, Color& end) {
        Color next = Offset(end, {end.r - start.r, end.g - start.g, end.b - start.b, end.a - start.a});
        start = end;
        end = next;
    }
};

template <>
struct TweenValue<Quat> {
    static Quat Blend(const Quat& a, const Quat& b, float p) { return math::SlerpUnclamped(a, b, p); }
    // A relative rotation turns further by `by`, in the rotation's own frame.
    static Quat Offset(const Quat& q, const Quat& by) { return glm::normalize(q * by); }
    static void Step(Quat& start, Quat& end) {
        Quat change = end * glm::inverse(start);
        start = end;
        end = glm::normalize(change * end);
    }
};

template <class T>
class ValueTween : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValueTween(Getter get, Setter set, T end, float duration)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), endArg_(end) {}

    const T& startValue() const { return start_; }
    const T& endValue() const { return end_; }

protected:
    void Begin() override {
        T current = get_();
        T target = relative ? TweenValue<T>::Offset(current, endArg_) : endArg_;
        if (from) {
            start_ = target;
            end_ = current;
        } else {
            start_ = current;
            end_ = target;
        }
        Adjust(start_, end_);
    }
    void Apply(float p) override { set_(TweenValue<T>::Blend(start_, end_, p)); }
    void NextLoop() override { TweenValue<T>::Step(start_, end_); }
    // A last look at the two ends once they are known (shortest-way rotations).
    virtual void Adjust(T&, T&) {}

private:
    Getter get_;
    Setter set_;
    T endArg_;
    T start_{};
    T end_{};
};

}  // namespace engine
