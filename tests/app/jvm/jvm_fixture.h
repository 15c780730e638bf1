#pragma once
// The Android bridge on a fresh engine, over the Java test double of the native class: the test scripts
// the double's answers, reads back every call it got (as "Name(args)" texts) and sends callbacks
// through the bridge's native method.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/zp_application_android_imp.h"
#include "engine/core/engine.h"
#include "support/temp_dir.h"

namespace jvmtest {

class AndroidApplication : public ZPApplicationAndroidImp {};

// The static methods of com.zpgame.UBridge that only the tests call.
class UBridgeDouble {
public:
    static void Reset();
    // None makes the double answer null.
    static void AnswerText(const std::string& method, const std::optional<std::string>& answer);
    static void AnswerBool(const std::string& method, bool answer);
    static void Throw(const std::string& method, const std::string& message);
    static void NoActivity();
    // When `method` is called, the double sends these callbacks ("name" or "name:text") to
    // "__zpapplication__" before it returns, from a thread of its own when fromThread.
    static void CallBackOn(const std::string& method, const std::vector<std::string>& callbacks,
                           bool fromThread);
    // Every call since the last take, oldest first.
    static std::vector<std::string> TakeCalls();
    static void Callback(const std::string& object, const std::string& method, const std::string& text);
    static void CallbackFromThread(const std::string& object, const std::string& method,
                                   const std::string& text);
};

class AndroidBridgeTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    AndroidApplication* app = nullptr;

    void SetUp() override;
    void TearDown() override;

    void Frames(int n);
    // Real seconds, in frames of 1/60 s.
    void Seconds(double seconds);
    double RealNow() const { return engine->time().unscaledTime(); }
    // A callback to the bridge's object through the native method, from the test's thread.
    void Send(const std::string& method, const std::string& text = "") {
        UBridgeDouble::Callback("__zpapplication__", method, text);
    }
};

}  // namespace jvmtest
