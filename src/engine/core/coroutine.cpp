/*
 * Supplies the coroutine parts that need the full engine: logging an escaped exception, starting
 * an awaited child under its parent's owner, and reading the clocks.
 */
#include "engine/core/coroutine.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void Coroutine::promise_type::unhandled_exception() {
    try {
        // Rethrown to learn its type; both handlers swallow it, so the sequence ends without
        // unwinding into the code that resumed it.
        throw;
    } catch (const std::exception& e) {
        LOG_ERROR("coroutine") << "sequence ended by an exception: " << e.what();
    } catch (...) {
        LOG_ERROR("coroutine") << "sequence ended by an unknown exception";
    }
}

void Coroutine::await_suspend(Handle waiting) {
    RoutineState* parent = waiting.promise().state;
    Component* owner = parent ? parent->owner.get() : nullptr;
    CoroutineHandle child = owner ? owner->StartCoroutine(std::move(*this)) : CoroutineHandle{};
    // Without an owner, or when the start is refused, the routine stored here is null.
    waiting.promise().wait = Wait{Wait::Kind::Routine, 0, 0, {}, child.state(), {}};
}

namespace detail {
double ScaledNow(const RoutineState* state) {
    return state && state->engine ? state->engine->time().time() : 0.0;
}
double RealNow(const RoutineState* state) {
    return state && state->engine ? state->engine->time().unscaledTime() : 0.0;
}
int64_t FrameNow(const RoutineState* state) {
    return state && state->engine ? state->engine->time().frameCount() : 0;
}
}  // namespace detail

}  // namespace engine
