/*
 * Measures stretches of real time in the foreground and sends each as an analytics event. The
 * repeating timer, a focus loss and quitting all lead to ReportOnlineTime, which sends the time
 * since mLastRecordTime and moves that mark to now, so no second counts twice. A focus gain moves
 * the mark as well, which leaves out the time away.
 */
#include "app/online_time.h"

#include <nlohmann/json.hpp>

#include "app/zp_application.h"
#include "core/ab_test_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

OnlineTime::OnlineTime() {
    RegisterMethod("ReportOnlineTime", &OnlineTime::ReportOnlineTime);
}

double OnlineTime::Now() const {
    return engine().time().realtimeSinceStartup();
}

void OnlineTime::Awake() {
    mLastRecordTime = Now();
    InvokeRepeating("ReportOnlineTime", static_cast<float>(minRequestInterval),
                    static_cast<float>(minRequestInterval));
}

void OnlineTime::OnApplicationFocus(bool focused) {
    if (!focused) {
        // Pause and focus loss can both arrive for one absence; only the first reports. The flag
        // is cleared afterwards because ReportOnlineTime returns early without focus.
        if (focused_) ReportOnlineTime();
        focused_ = false;
        return;
    }
    focused_ = true;
    mLastRecordTime = Now();
}

void OnlineTime::OnApplicationPause(bool paused) {
    OnApplicationFocus(!paused);
}

void OnlineTime::OnApplicationQuit() {
    // Out of focus, the loss already reported the time in front.
    if (focused_) ReportOnlineTime();
}

void OnlineTime::ReportOnlineTime() {
    // The timer runs on while the desktop window is in the background; that time is not play.
    if (!focused_) return;
    const double now = Now();
    const double elapsed = now - mLastRecordTime;
    // Moved before the bridge is looked up: a stretch that cannot be sent is dropped, not added to
    // the next one.
    mLastRecordTime = now;
    auto* bridge = node()->GetComponent<ZPApplication>();
    if (!bridge) {
        LOG_ERROR("app") << "OnlineTime: no bridge on '" << node()->name() << "'; " << elapsed
                         << " s not reported";
        return;
    }
    bridge->AnalyticsCustom(
        kEventName, ZPApplication::AnalyticsParams{
                        {"time", elapsed}, {"AppTag", bridge->appTag()}, {"ABT", ABTestManager::abtValue()}});
}
