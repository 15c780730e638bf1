/*
 * Starts each test from a reset process with a loopback server answering from the script, and
 * undoes both afterwards.
 */
#include "bridge_fixture.h"

#include <httplib.h>

namespace apptest {

void BridgeTest::SetUp() {
    engine::ResetProcess();
    RecordingApplication::nextTimeoutSeconds = engine::HttpRequest::kDefaultTimeout;
    server.Get(R"(/api/game/v1/config/cloudconfig/.*)",
               [this](const httplib::Request& req, httplib::Response& res) {
                   Answer answer;
                   {
                       std::lock_guard<std::mutex> lock(mutex_);
                       targets_.push_back(req.target);
                       if (!script_.empty()) answer = script_.front();
                       // The last entry stays for later requests; an empty script leaves the
                       // default 200 with "{}".
                       if (script_.size() > 1) script_.pop_front();
                   }
                   // Waits outside the lock, so Script and targets still work while an answer is
                   // held.
                   if (answer.hold) server.WaitForRelease();
                   res.status = answer.status;
                   res.set_content(answer.body, "application/json");
               });
    ASSERT_TRUE(server.Start());
}

void BridgeTest::TearDown() {
    server.Release();
    StopRun();
    server.Stop();
    engine::ResetProcess();
    RecordingApplication::nextTimeoutSeconds = engine::HttpRequest::kDefaultTimeout;
}

}  // namespace apptest
