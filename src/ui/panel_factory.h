#pragma once
// Every panel the race scene opens is made through its class's static Create, and every Create goes
// through that class's PanelFactory slot:
//
//   class PausePanel : public PopupPanel {
//   public:
//       static PausePanel* Create(engine::Node* parent, Callback closeCallback, Callback gobackCallback) {
//           return factory(parent, std::move(closeCallback), std::move(gobackCallback));
//       }
//       static inline PanelFactory<PausePanel*(engine::Node*, Callback, Callback)> factory{&Build};
//   private:
//       static PausePanel* Build(engine::Node* parent, Callback closeCallback, Callback gobackCallback);
//   };
//
// Build is the panel's own body. Until a panel is built for real, Build is a stand-in of a few lines: it
// logs one line under the "panel" tag and takes the panel's way out that pays nothing, at once (its close
// callback, giving up, a callback with nothing paid). Building the panel means replacing Build's body in
// the panel's .cpp; callers never change.
//
// Tests put a recording fake in the slot and script the answers; the guard puts the body back:
//
//   auto fake = PausePanel::factory.Scoped([&](engine::Node*, auto close, auto) { close(); return nullptr;
//   });
#include <functional>
#include <utility>

template <class Signature>
class PanelFactory;

template <class R, class... Args>
class PanelFactory<R(Args...)> {
public:
    using Body = R (*)(Args...);
    using Fake = std::function<R(Args...)>;

    explicit PanelFactory(Body body) : body_(body) {}
    PanelFactory(const PanelFactory&) = delete;
    PanelFactory& operator=(const PanelFactory&) = delete;

    R operator()(Args... args) const {
        if (fake_) return fake_(std::forward<Args>(args)...);
        return body_(std::forward<Args>(args)...);
    }

    // The fake answers every Create until Restore.
    void Replace(Fake fake) { fake_ = std::move(fake); }
    void Restore() { fake_ = nullptr; }
    bool replaced() const { return bool(fake_); }

    // Puts back what answered before (an outer fake, or the panel's own body) when it goes out of scope.
    class Guard {
    public:
        Guard(PanelFactory& slot, Fake previous) : slot_(&slot), previous_(std::move(previous)) {}
        Guard(Guard&& other) noexcept
            : slot_(std::exchange(other.slot_, nullptr)), previous_(std::move(other.previous_)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (slot_) slot_->fake_ = std::move(previous_);
        }

    private:
        PanelFactory* slot_;
        Fake previous_;
    };
    [[nodiscard]] Guard Scoped(Fake fake) {
        Fake previous = std::exchange(fake_, std::move(fake));
        return Guard(*this, std::move(previous));
    }

private:
    Body body_;
    Fake fake_;
};
