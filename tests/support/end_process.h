#pragma once
// Crash tests: the process ends as a kill would (no destructor runs, nothing more is written) right after
// the n-th commit from now of any store of the process, while the returned hold lasts.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "engine/core/test_seam.h"
#include "engine/services/key_value_store.h"

namespace testsupport {

[[nodiscard]] inline engine::TestSeam<>::Held EndProcessAfterCommits(int n) {
    auto left = std::make_shared<std::atomic<int>>(n);
    return engine::KeyValueStore::committedSeam.Hold([left] {
        if (--*left != 0) return;
        ::raise(SIGKILL);
        _exit(137);
    });
}

}  // namespace testsupport
