#pragma once
// The wait a test loop makes before each frame: every request under way has its answer by then, but
// for those a peer holds on purpose, so each answer lands on the same frame however busy the machine
// (never a sleep, never a guess at how long loopback takes).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "engine/services/http_client.h"

namespace testsupport {

// keptBack: how many requests the test's peers are holding now (their holding()), asked as the wait goes on.
inline void AwaitAnswers(engine::HttpClient& http, const std::function<size_t()>& keptBack) {
    if (!http.WaitForAnswers(10000, keptBack)) ADD_FAILURE() << "a request went unanswered for 10 s";
}

}  // namespace testsupport
