#pragma once
// Delayed and repeating calls by method name, on scaled game time or on unscaled time. Calls are
// keyed by (component, name): they die with the component and can be cancelled by name.
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;

enum class TimeBase { Scaled, Unscaled };

class Scheduler {
public:
    struct Pending {
        uint64_t id;
        std::string method;
        double rate;  // <= 0: once
        TimeBase base;
    };

    // Queues a call of the component's registered method at clock value `due` on `base`.
    uint64_t Add(Component* owner, double due, TimeBase base);
    // Runs every call due by the given clocks; a repeating call runs at most once per pass.
    void Run(double scaledNow, double unscaledNow);
    size_t pendingCount() const { return scaled_.size() + unscaled_.size(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        uint64_t id;
        Weak<Component> owner;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

    void RunHeap(Heap& heap, double now);

    Heap scaled_, unscaled_;
    uint64_t nextSeq_ = 0;
    uint64_t nextId_ = 0;
    std::vector<Entry> again_;
};

}  // namespace engine
