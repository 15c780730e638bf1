/*
 * Gives threads a JNI environment, finds Java classes, turns Java exceptions into log lines and
 * converts text between UTF-8 and UTF-16. JNI_OnLoad stores the VM and preloads the bridge class;
 * FindClass later looks in that store before asking the VM. The VM pointer is atomic and the class
 * map has a mutex, as threads share both, while each thread has its own detach guard. Until the VM
 * is set, Env returns null, and callers must check for that.
 */
#include "app/java_vm.h"

#include <atomic>
#include <map>
#include <mutex>

#include "app/ubridge_methods.h"
#include "engine/core/log.h"

namespace {

std::atomic<JavaVM*> gVm{nullptr};

std::mutex gClassesMutex;
// Holds global references that the map owns; gClassesMutex must be held while it is used.
std::map<std::string, jclass>& PreloadedClasses() {
    static std::map<std::string, jclass> classes;
    return classes;
}

// Threads that this file attached leave the VM when they end; the VM would wait for them otherwise.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // vm stays null on a thread that was already attached when Env first saw it, so such a
        // thread is not detached here.
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread tAttached;

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

void JavaVm::Set(JavaVM* vm) {
    gVm.store(vm);
}

JavaVM* JavaVm::Get() {
    return gVm.load();
}

JNIEnv* JavaVm::Env() {
    JavaVM* vm = Get();
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    // Threads of Java itself leave here, and so does a thread attached by an earlier call.
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) {
        LOG_ERROR("app") << "the Java VM refused this thread's environment (" << state << ")";
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("game"), nullptr};
#if defined(__ANDROID__)
    // Android's jni.h takes a JNIEnv** here, the desktop one a void**.
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<JNIEnv**>(&env), &args);
#else
    const jint attached = vm->AttachCurrentThread(&env, &args);
#endif
    if (attached != JNI_OK) {
        LOG_ERROR("app") << "cannot attach this thread to the Java VM (" << attached << ")";
        return nullptr;
    }
    // Using the thread-local sets up its destructor for this thread, which detaches it at its end.
    tAttached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

// On Android a thread attached from C++ usually sees only system classes, so an app class must be
// looked up on a thread that sees it, as JNI_OnLoad does, and kept.
void JavaVm::Preload(JNIEnv* env, const char* slashedName) {
    if (!env) return;
    jclass local = env->FindClass(slashedName);
    if (ClearException(env, std::string("looking up the class ") + slashedName) || !local) return;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    std::lock_guard<std::mutex> lock(gClassesMutex);
    jclass& slot = PreloadedClasses()[slashedName];
    // Preloading a name again replaces its class, so the earlier global reference is freed first.
    if (slot) env->DeleteGlobalRef(slot);
    slot = global;
}

jclass JavaVm::FindClass(JNIEnv* env, const char* slashedName) {
    if (!env) return nullptr;
    {
        std::lock_guard<std::mutex> lock(gClassesMutex);
        auto it = PreloadedClasses().find(slashedName);
        // The caller gets a global reference of its own and may delete it without harming the
        // stored one.
        if (it != PreloadedClasses().end() && it->second)
            return static_cast<jclass>(env->NewGlobalRef(it->second));
    }
    jclass local = env->FindClass(slashedName);
    if (ClearException(env, std::string("looking up the class ") + slashedName) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

bool JavaVm::ClearException(JNIEnv* env, std::string_view where) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before it is described, because FindClass and the calls below may not run with an
    // exception pending.
    env->ExceptionClear();
    std::string what = "an exception";
    if (thrown) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        jobject text = toString ? env->CallObjectMethod(thrown, toString) : nullptr;
        if (env->ExceptionCheck()) {
            // Describing it threw as well; the first one is what matters.
            env->ExceptionClear();
        } else if (auto described = FromJava(env, static_cast<jstring>(text))) {
            what = *described;
        }
        if (text) env->DeleteLocalRef(text);
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(thrown);
    }
    LOG_ERROR("app") << where << ": Java threw " << what;
    return true;
}

jstring JavaVm::ToJava(JNIEnv* env, const std::optional<std::string>& text) {
    // None becomes a Java null, which differs from an empty text.
    return text ? ToJava(env, std::string_view(*text)) : nullptr;
}

jstring JavaVm::ToJava(JNIEnv* env, std::string_view text) {
    // NewStringUTF expects modified UTF-8, which codes characters past U+FFFF differently, so the
    // text goes over as UTF-16.
    const std::u16string utf16 = Utf8ToUtf16(text);
    jstring made =
        env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (ClearException(env, "making a Java text")) return nullptr;
    return made;
}

std::optional<std::string> JavaVm::FromJava(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        ClearException(env, "reading a Java text");
        // Empty rather than none, because none stands for a Java null.
        return std::string();
    }
    std::string out =
        Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(length)));
    env->ReleaseStringChars(text, chars);
    return out;
}

// A bad byte gives one U+FFFD and reading resumes at the next byte: E2 82 41 becomes two
// replacements and then "A".
std::u16string JavaVm::Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The last byte of the sequence must lie inside the text. Each further byte adds six bits:
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        bool ok = i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of extra bytes: C0 80 decodes to 0, below the 0x80 that
        // two bytes must reach, and is refused.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and whose lower ten give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::string JavaVm::Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step skips the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;  // a lone half of a pair
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // 0x20AC is split into 4, 6 and 6 bits and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Where the phone hands the game its Java VM: the activity loads the game's library and the VM calls
// this on the loading thread, the one that sees the app's classes. In this file, so that a library
// that uses the bridge always keeps it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    JavaVm::Set(vm);
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK)
        JavaVm::Preload(static_cast<JNIEnv*>(env), ubridge::kClassName);
    // Tells the VM which JNI version the library needs; the same one is asked for in Env.
    return JNI_VERSION_1_6;
}
