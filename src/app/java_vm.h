#pragma once
// The process's one Java VM as the Android bridge reaches it: handed over by JNI_OnLoad on the phone
// (or by the test that created it), the calling thread attached on first use, texts converted through
// UTF-16 (the VM's own "modified UTF-8" differs from ours for NUL and for characters past U+FFFF), and
// every pending Java exception cleared and logged where it surfaced.
#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

class JavaVm {
public:
    JavaVm() = delete;

    static void Set(JavaVM* vm);
    static JavaVM* Get();
    // The calling thread's environment, attaching the thread when it is not yet; none without a VM.
    static JNIEnv* Env();

    // Looks a class up now and keeps it. On the phone only the thread that loaded the library sees
    // the app's classes, so JNI_OnLoad takes the bridge's class before any game thread asks.
    static void Preload(JNIEnv* env, const char* slashedName);
    // A global reference to the class: the preloaded one, else looked up now. None (logged) when the
    // VM has no such class.
    static jclass FindClass(JNIEnv* env, const char* slashedName);

    // True when an exception was pending: it is cleared and logged with where it surfaced.
    static bool ClearException(JNIEnv* env, std::string_view where);

    // None becomes null. A text that is not UTF-8 is sent with its bad bytes replaced (U+FFFD).
    static jstring ToJava(JNIEnv* env, const std::optional<std::string>& text);
    static jstring ToJava(JNIEnv* env, std::string_view text);
    static jstring ToJava(JNIEnv* env, const std::string& text) {
        return ToJava(env, std::string_view(text));
    }
    // Null becomes none.
    static std::optional<std::string> FromJava(JNIEnv* env, jstring text);

    static std::u16string Utf8ToUtf16(std::string_view text);
    static std::string Utf16ToUtf8(std::u16string_view text);
};
