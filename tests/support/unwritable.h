#pragma once
// Disks that say no, made in the test's own process: a permission the process must obey (root passes
// every permission check, so its override is dropped from the thread for the while), and a disk with
// no room (no file may grow; the kernel refuses the write as it would on a full disk).
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace testsupport {

// While it lives, file and folder modes hold for this thread even when it runs as root.
class ObeyFileModes {
public:
    ObeyFileModes() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ObeyFileModes() {
        if (ok_) syscall(SYS_capset, &header_, saved_);
    }
    ObeyFileModes(const ObeyFileModes&) = delete;
    ObeyFileModes& operator=(const ObeyFileModes&) = delete;
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

// While it lives, no file of this process grows or is written past its first byte: every write to
// a regular file fails (EFBIG) instead of the SIGXFSZ that would end the process.
class FullDisk {
public:
    FullDisk() {
        old_ = signal(SIGXFSZ, SIG_IGN);
        ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        rlimit none = saved_;
        none.rlim_cur = 0;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk() {
        if (ok_) setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, old_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    sighandler_t old_ = SIG_DFL;
    bool ok_ = false;
};

}  // namespace testsupport
