#pragma once
// The play-time reporter on the application object: the real time spent in the foreground, sent as
// "Event_GameRunTime" every 30 s of game time, when the application loses focus and when it quits.
// Time out of focus is never counted, also where the loop keeps running then (the desktop).
#include "engine/core/component.h"

class OnlineTime : public engine::Component {
public:
    static constexpr int minRequestInterval = 30;
    static constexpr const char* kEventName = "Event_GameRunTime";

    OnlineTime();

    // Real time since launch at the last report or focus gain.
    double mLastRecordTime = 0;

    void OnApplicationFocus(bool focused) override;
    // Minimised counts as out of focus: the desktop loop keeps running, and not every platform sends a
    // focus loss with it.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void Awake() override;

private:
    void ReportOnlineTime();
    double Now() const;

    bool focused_ = true;
};
