#pragma once
// A callback that calls a member of an object only while the object lives: the trampoline a panel's or
// a tween's callback needs when its owner may be destroyed before the callback fires.
//
//   TaskPanel::Create(parent, engine::WeakCall(this, &GameScene::OnShowContinuePanel));
//
// The callback takes the member's arguments and hands them on; once the object is gone it does nothing.
#include <utility>

#include "engine/core/object.h"

namespace engine {

template <class T, class... Args>
auto WeakCall(T* object, void (T::*member)(Args...)) {
    return [self = Weak<T>(object), member](Args... args) {
        if (T* alive = self.get()) (alive->*member)(std::forward<Args>(args)...);
    };
}

}  // namespace engine
