#pragma once
// Our small JNI layer over the native class "com.zpgame.UBridge": the class and the app's activity
// kept as global references, the static calls of the contract table (ubridge_methods.h) by name with
// their signatures, instance calls on the activity by name with the argument types of the call, and
// the native method through which the class queues its callbacks (NativeMessageQueue). A call that
// cannot be made, or that throws in Java, is logged and answers neutrally: false, none, null.
#include <jni.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/ubridge_methods.h"

class JavaBridge {
public:
    // A text (none is null), a boolean, a 32-bit or a 64-bit integer.
    using Arg = std::variant<std::optional<std::string>, bool, int32_t, int64_t>;
    using Args = std::vector<Arg>;

    JavaBridge() = default;
    ~JavaBridge();
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    // Takes the class, looks up every method of the table, registers the native callback and asks
    // for the activity. False (logged) without a VM or without the class; methods the class lacks
    // are logged and answer neutrally when called.
    bool Open();
    void Close();
    bool isOpen() const { return class_ != nullptr; }
    bool hasActivity() const { return activity_ != nullptr; }

    void CallVoid(UBridgeMethod method, const Args& args = {});
    bool CallBool(UBridgeMethod method, const Args& args = {});
    std::optional<std::string> CallText(UBridgeMethod method, const Args& args = {});

    // The named public method of the activity whose parameters fit the arguments' types (text,
    // boolean, int for 32-bit integers, long past them, double for reals), whatever it returns. Its
    // answer: a bool, number or text; null for void, a null or an unreadable object, or a failure.
    nlohmann::json CallActivity(const std::string& methodName,
                                const std::vector<nlohmann::ordered_json>& args);

private:
    template <class R, class Call>
    R Invoke(UBridgeMethod method, const Args& args, R fallback, Call call);
    jobject CallObject(UBridgeMethod method);
    bool Usable(UBridgeMethod method);

    jclass class_ = nullptr;
    jobject activity_ = nullptr;
    std::array<jmethodID, static_cast<size_t>(UBridgeMethod::Count)> methods_{};
    std::array<bool, static_cast<size_t>(UBridgeMethod::Count)> reportedMissing_{};
};
