#pragma once
// The managers of the player's state (ThemeManager, ShopManager, ChallengeManager, TaskManager) are
// made on first access after GameManager::Init, because their constructors read GameManager::config
// and the store. An access before Init logs an error and answers none; the caller takes the neutral
// way. A slot lives for the process (a static member), since the test reset reaches it. Usage: `static inline
// GameSingleton<ShopManager> sSlot{"ShopManager"};` and `static ShopManager* Instance() { return sSlot.Get();
// }`.
#include <functional>
#include <memory>

#include "data/state/game_manager.h"

template <class T>
class GameSingleton {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit GameSingleton(
        const char* name, Factory make = [] { return std::make_unique<T>(); })
        : name_(name), make_(std::move(make)) {}

    T* Get() {
        if (instance_) return instance_.get();
        if (!GameManager::CheckInitialized(name_)) return nullptr;
        instance_ = make_();
        if (!resetRegistered_) {
            resetRegistered_ = true;
            GameManager::AtResetForTests([this] {
                instance_.reset();
                resetRegistered_ = false;
            });
        }
        return instance_.get();
    }
    // The instance if it was made, without making it.
    T* existing() const { return instance_.get(); }

private:
    const char* name_;
    Factory make_;
    std::unique_ptr<T> instance_;
    bool resetRegistered_ = false;
};
