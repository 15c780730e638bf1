#include "engine/core/scheduler.h"

#include "engine/core/component.h"

namespace engine {

namespace {
// Clock values are sums of float steps; a call due "now" must not slip a frame on rounding.
constexpr double kSlack = 1e-9;
}  // namespace

uint64_t Scheduler::Add(Component* owner, double due, TimeBase base) {
    uint64_t id = ++nextId_;
    Entry e{due, ++nextSeq_, id, Weak<Component>(owner)};
    (base == TimeBase::Scaled ? scaled_ : unscaled_).push(std::move(e));
    return id;
}

void Scheduler::Run(double scaledNow, double unscaledNow) {
    RunHeap(scaled_, scaledNow);
    RunHeap(unscaled_, unscaledNow);
}

void Scheduler::RunHeap(Heap& heap, double now) {
    again_.clear();
    // Calls queued during this pass wait for the next one, so a method that re-invokes itself
    // with no delay cannot spin the frame.
    const uint64_t seqLimit = nextSeq_;
    while (!heap.empty() && heap.top().due <= now + kSlack) {
        Entry e = heap.top();
        heap.pop();
        if (e.seq > seqLimit) {
            again_.push_back(std::move(e));
            continue;
        }
        Component* c = e.owner.get();
        if (!c) continue;
        std::string method;
        bool repeating = false;
        if (!c->TakeInvoke(e.id, method, repeating)) continue;  // cancelled
        if (repeating) {
            double rate = 0;
            for (const auto& p : c->invokes_)
                if (p.id == e.id) rate = p.rate;
            e.due += rate;
            e.seq = ++nextSeq_;
            again_.push_back(e);
        }
        c->CallMethod(method);
    }
    // Repeats go back after the pass so that each runs at most once per frame.
    for (auto& e : again_)
        heap.push(std::move(e));
    again_.clear();
}

}  // namespace engine
