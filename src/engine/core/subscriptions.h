#pragma once
// Handlers that end with their holder. A component keeps one as a field and subscribes through it;
// when the component goes, every handler still on a live event is removed, so nobody keeps tokens by
// hand. The events' own owner tag is the holder's address.
//
//   mSubscriptions.Add(GameManager::onSensitivityChanged, engine::WeakCall(this, &Scene::OnChanged));
//   mSubscriptions.Add(relay, relay->onPointerDown, engine::WeakCall(this, &Scene::OnDown));
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }

    // An event that outlives the holder: a static one, or one of an object that outlives it.
    template <class E, class Fn>
    EventToken Add(E& event, Fn&& fn) {
        return Keep(nullptr, event, event.Subscribe(std::forward<Fn>(fn), this));
    }
    // An event of `source`: once the source is gone its handlers are gone with it.
    template <class E, class Fn>
    EventToken Add(const Object* source, E& event, Fn&& fn) {
        return Keep(source, event, event.Subscribe(std::forward<Fn>(fn), this));
    }
    // This holder's handlers on the event, removed now.
    template <class E>
    void Remove(E& event) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->event != &event) continue;
            if (Live(*it)) event.UnsubscribeOwner(this);
            entries_.erase(it);
            return;
        }
    }
    // Whether this holder has a handler on the event.
    template <class E>
    bool Has(const E& event) const {
        for (const Entry& e : entries_)
            if (e.event == static_cast<const void*>(&event)) return true;
        return false;
    }
    // Every handler removed; the holder's destruction does it too.
    void Clear() {
        std::vector<Entry> entries = std::move(entries_);
        entries_.clear();
        for (const Entry& e : entries)
            if (Live(e)) e.leave(e.event, this);
    }

private:
    struct Entry {
        void* event;
        // The source's life; none for an event that outlives the holder.
        std::shared_ptr<ObjectLife> source;
        void (*leave)(void* event, const void* owner);
    };

    static bool Live(const Entry& e) { return !e.source || e.source->alive; }

    template <class E>
    EventToken Keep(const Object* source, E& event, EventToken token) {
        if (token == 0) return 0;
        // One entry per event: leaving by owner takes all of this holder's handlers at once.
        for (Entry& e : entries_) {
            if (e.event != &event) continue;
            // An event at the address of one whose source has gone is a new one.
            if (!Live(e)) e.source = source ? source->life() : nullptr;
            return token;
        }
        entries_.push_back(Entry{&event, source ? source->life() : nullptr, [](void* ev, const void* owner) {
                                     static_cast<E*>(ev)->UnsubscribeOwner(owner);
                                 }});
        return token;
    }

    std::vector<Entry> entries_;
};

}  // namespace engine
