/*
 * Drives the Java test double from C++ through JNI and builds the engine the bridge tests run on.
 * Each helper opens a Double for one call, looks the static Java method up by name and signature,
 * and calls it only if it was found. Whatever goes wrong on the Java side becomes a failure of the
 * running test when the Double closes. The fixture resets the double and the native message queue
 * before it makes a new engine and application, and takes the application apart before the
 * process-wide state is reset.
 */
#include "jvm_fixture.h"

#include "app/java_vm.h"
#include "app/native_message_queue.h"
#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "engine/core/process_reset.h"
#include "engine/services/services.h"
#include "support/engine_fixture.h"

namespace jvmtest {

namespace {

// Scope guard for one call into Java. A missing environment or class leaves cls null, which makes
// Method return null, so callers test the method id before they call.
struct Double {
    JNIEnv* env;
    jclass cls;
    // Every local reference of the call goes with its frame: this thread never returns to Java.
    Double() : env(JavaVm::Env()), cls(nullptr) {
        if (env && env->PushLocalFrame(32) == JNI_OK) cls = env->FindClass("com/zpgame/UBridge");
        if (!cls) ADD_FAILURE() << "no test double com.zpgame.UBridge on the class path";
    }
    ~Double() {
        // A Java exception stays pending after the call has returned and would spoil the next JNI
        // call, so it is printed, cleared and turned into a test failure here.
        if (env && env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << "the test double threw";
        }
        // Popping the frame frees the class reference and the strings made by Text together, so
        // callers need not delete them one by one.
        if (cls) env->PopLocalFrame(nullptr);
    }
    jmethodID Method(const char* name, const char* signature) {
        // A failed lookup also leaves a Java exception pending, which the destructor clears.
        jmethodID id = cls ? env->GetStaticMethodID(cls, name, signature) : nullptr;
        if (!id) ADD_FAILURE() << "the test double has no " << name << signature;
        return id;
    }
    jstring Text(const std::optional<std::string>& text) { return JavaVm::ToJava(env, text); }
};

// JNI descriptors of void methods that take two and three strings; a descriptor that differs from
// the Java declaration makes the lookup fail.
constexpr const char* kSS = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kSSS = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

}  // namespace

void UBridgeDouble::Reset() {
    Double d;
    if (jmethodID m = d.Method("Reset", "()V")) d.env->CallStaticVoidMethod(d.cls, m);
}

void UBridgeDouble::AnswerText(const std::string& method, const std::optional<std::string>& answer) {
    Double d;
    if (jmethodID m = d.Method("AnswerText", kSS))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(method), d.Text(answer));
}

void UBridgeDouble::AnswerBool(const std::string& method, bool answer) {
    Double d;
    if (jmethodID m = d.Method("AnswerBool", "(Ljava/lang/String;Z)V"))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(method), answer ? JNI_TRUE : JNI_FALSE);
}

void UBridgeDouble::Throw(const std::string& method, const std::string& message) {
    Double d;
    if (jmethodID m = d.Method("Throw", kSS))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(method), d.Text(message));
}

void UBridgeDouble::NoActivity() {
    Double d;
    if (jmethodID m = d.Method("NoActivity", "()V")) d.env->CallStaticVoidMethod(d.cls, m);
}

void UBridgeDouble::CallBackOn(const std::string& method, const std::vector<std::string>& callbacks,
                               bool fromThread) {
    Double d;
    jclass stringClass = d.env->FindClass("java/lang/String");
    // An empty callback list gives an array of length 0, not null.
    jobjectArray array = d.env->NewObjectArray(static_cast<jsize>(callbacks.size()), stringClass, nullptr);
    for (size_t i = 0; i < callbacks.size(); ++i)
        d.env->SetObjectArrayElement(array, static_cast<jsize>(i), d.Text(callbacks[i]));
    if (jmethodID m = d.Method("CallBackOn", "(Ljava/lang/String;[Ljava/lang/String;Z)V"))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(method), array, fromThread ? JNI_TRUE : JNI_FALSE);
    d.env->DeleteLocalRef(array);
    d.env->DeleteLocalRef(stringClass);
}

std::vector<std::string> UBridgeDouble::TakeCalls() {
    Double d;
    std::vector<std::string> calls;
    jmethodID m = d.Method("TakeCalls", "()[Ljava/lang/String;");
    if (!m) return calls;
    auto array = static_cast<jobjectArray>(d.env->CallStaticObjectMethod(d.cls, m));
    // With an exception pending the array must not be touched; the empty list goes back and the
    // destructor reports the throw.
    if (d.env->ExceptionCheck()) return calls;
    const jsize n = array ? d.env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto text = static_cast<jstring>(d.env->GetObjectArrayElement(array, i));
        calls.push_back(JavaVm::FromJava(d.env, text).value_or("<null>"));
        // Dropped on each round, so a long list of calls does not pile up references in the frame
        // of 32.
        d.env->DeleteLocalRef(text);
    }
    if (array) d.env->DeleteLocalRef(array);
    return calls;
}

void UBridgeDouble::Callback(const std::string& object, const std::string& method, const std::string& text) {
    Double d;
    if (jmethodID m = d.Method("Callback", kSSS))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(object), d.Text(method), d.Text(text));
}

void UBridgeDouble::CallbackFromThread(const std::string& object, const std::string& method,
                                       const std::string& text) {
    Double d;
    if (jmethodID m = d.Method("CallbackFromThread", kSSS))
        d.env->CallStaticVoidMethod(d.cls, m, d.Text(object), d.Text(method), d.Text(text));
}

void AndroidBridgeTest::SetUp() {
    // Comes before the application is made, because making it already calls the double.
    UBridgeDouble::Reset();
    NativeMessageQueue::TakeAll();
    engine = std::make_unique<engine::Engine>();
    engine::ServiceSettings settings;
    settings.dataDir = dir.path();
    settings.bundleIdentifier = "org.test.moto";
    settings.appVersion = "1.2.3";
    // The services go in before the component, whose creation step may already need them.
    engine::AddServices(*engine, settings);
    app = engine->CreateNode()->AddComponent<AndroidApplication>();
    // The creation step's own calls (the activity, the device report) are another test's business.
    UBridgeDouble::TakeCalls();
}

void AndroidBridgeTest::TearDown() {
    // The engine owns the component, so this plain pointer is cleared before the engine goes.
    app = nullptr;
    engine.reset();
    // Emptied after the engine is gone, so messages queued up to its end do not reach the next
    // test.
    NativeMessageQueue::TakeAll();
    engine::ResetProcess();
}

void AndroidBridgeTest::Frames(int n) {
    for (int i = 0; i < n; ++i)
        engine->Step(testsupport::kFrame);
}

void AndroidBridgeTest::Seconds(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 2.1 s is 126 frames even if the division gives
    // 125.9999, which the cast alone would cut to 125.
    Frames(static_cast<int>(seconds / testsupport::kFrame + 0.5));
}

}  // namespace jvmtest
