#pragma once
// At most one live view of each kind: the view stores itself in its kind's slot when it is made and
// clears it when it is torn down. While the slot is set, the show operations of that kind refuse.
#include "crosspromo/more_game_view.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"

template <class T>
class MoreGameViewGenericity : public MoreGameView {
public:
    static inline engine::Weak<T> active;

    static T* Active() { return active.get(); }
    // Takes the slot before Awake: a view made under an inactive parent is still the one of its kind.
    void ClaimSlot() { Claim(); }

protected:
    void Awake() override {
        MoreGameView::Awake();
        Claim();
    }
    void TearDown() override {
        MoreGameView::TearDown();
        if (active.Is(static_cast<T*>(this))) active.reset();
    }

private:
    void Claim() {
        activeReset_.Arm([] { active.reset(); });
        active = static_cast<T*>(this);
    }
    static inline engine::ProcessResetOnce activeReset_;
};
