/*
 * Carries calls between C++ and Java through JNI. Open resolves the class, its static method ids,
 * the native callback and the activity; CallVoid, CallBool and CallText then share Invoke, which
 * converts the arguments, makes the call and clears a Java exception. CallActivity has no table
 * and finds its method by reflection on each call. Callbacks travel the other way, from
 * NativeCallback into NativeMessageQueue. Open must come before any call that is to reach Java,
 * and Close gives back the two global references.
 */
#include "app/java_bridge.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "app/java_vm.h"
#include "app/native_message_queue.h"
#include "engine/core/log.h"

namespace {

// Local references of one call are freed with its frame: the game's thread never returns to Java,
// so nothing else would free them.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env) : env_(env), ok_(env->PushLocalFrame(16) == JNI_OK) {
        // A failed push leaves an OutOfMemoryError pending, which must be cleared before further
        // JNI calls.
        if (!ok_) JavaVm::ClearException(env, "making room for a call");
    }
    ~LocalFrame() {
        // Popped only after a successful push, or the caller's own frame would go. The nullptr
        // carries no reference out, so results must be C++ values before the frame ends.
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

// Runs on whichever thread Java calls from, so it only copies the texts into the queue and touches
// no other game state. A null text arrives as an empty one.
void JNICALL NativeCallback(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    NativeMessageQueue::Push({JavaVm::FromJava(env, object).value_or(""),
                              JavaVm::FromJava(env, method).value_or(""),
                              JavaVm::FromJava(env, text).value_or("")});
}

std::string Where(UBridgeMethod method) {
    return std::string("UBridge.") + ubridge::Info(method).name;
}

// The primitive's Class object (Integer.TYPE and the like), or String.class.
jobject ParameterClass(JNIEnv* env, const char* boxName) {
    // A failed lookup returns null with the Java exception still pending; CallActivity clears and
    // logs it.
    jclass box = env->FindClass(boxName);
    if (!box) return nullptr;
    if (std::string_view(boxName) == "java/lang/String") return box;
    // Integer.TYPE stands for the primitive int, while Integer.class would match only a parameter
    // declared as the box.
    jfieldID type = env->GetStaticFieldID(box, "TYPE", "Ljava/lang/Class;");
    return type ? env->GetStaticObjectField(box, type) : nullptr;
}

}  // namespace

JavaBridge::~JavaBridge() {
    Close();
}

bool JavaBridge::Open() {
    // Closing first lets Open be called again without losing the earlier global references.
    Close();
    JNIEnv* env = JavaVm::Env();
    if (!env) {
        LOG_ERROR("app") << "the Android bridge has no Java VM; every native call answers nothing";
        return false;
    }
    class_ = JavaVm::FindClass(env, ubridge::kClassName);
    if (!class_) {
        LOG_ERROR("app") << "no class " << ubridge::kClassName << "; every native call answers nothing";
        return false;
    }
    for (const UBridgeMethodInfo& info : ubridge::kMethods) {
        jmethodID id = env->GetStaticMethodID(class_, info.name, info.signature);
        // A missing method raises NoSuchMethodError, which must be cleared before the next JNI
        // call. Its id stays null, and Usable turns calls to it away.
        if (JavaVm::ClearException(env, Where(info.id)) || !id) continue;
        methods_[static_cast<size_t>(info.id)] = id;
    }
    // The VM binds by name and signature, so both must match the Java declaration exactly. The
    // casts serve jni.h headers that declare these fields as plain char*.
    const JNINativeMethod natives[] = {{const_cast<char*>(ubridge::kNativeCallbackName),
                                        const_cast<char*>(ubridge::kNativeCallbackSignature),
                                        reinterpret_cast<void*>(&NativeCallback)}};
    const bool registered = env->RegisterNatives(class_, natives, 1) == JNI_OK;
    // The clearing stands first in the condition so that it always runs. Open goes on after a
    // failure here, since outgoing calls do not need the callback.
    if (JavaVm::ClearException(env, "UBridge.NativeCallback") || !registered)
        LOG_ERROR("app") << "UBridge has no native " << ubridge::kNativeCallbackName
                         << "; no callback will reach the game";
    if (jobject activity = CallObject(UBridgeMethod::GetAppActivity)) {
        // The local reference is good only on this thread and for a limited time; the global one
        // can be kept until Close.
        activity_ = env->NewGlobalRef(activity);
        env->DeleteLocalRef(activity);
    } else {
        LOG_ERROR("app") << "UBridge.GetAppActivity gave no activity; calls on it answer nothing";
    }
    return true;
}

void JavaBridge::Close() {
    // The environment is asked for only when there is something to free, so closing an unopened
    // bridge does not attach the thread to the VM.
    JNIEnv* env = (class_ || activity_) ? JavaVm::Env() : nullptr;
    if (env && activity_) env->DeleteGlobalRef(activity_);
    if (env && class_) env->DeleteGlobalRef(class_);
    // Reset even without an environment, so that isOpen tells the truth and a second Close, such
    // as the destructor's, finds nothing to delete.
    activity_ = nullptr;
    class_ = nullptr;
    methods_.fill(nullptr);
}

bool JavaBridge::Usable(UBridgeMethod method) {
    const size_t index = static_cast<size_t>(method);
    if (class_ && methods_[index]) return true;
    // Said once per method: haptics alone would fill the log.
    if (!reportedMissing_[index]) {
        // Neither Open nor Close resets this mark, so a method is reported once in the life of the
        // bridge.
        reportedMissing_[index] = true;
        LOG_ERROR("app") << Where(method) << " cannot be called" << (class_ ? "" : " (no class)");
    }
    return false;
}

// The shared path of the static calls: call makes the one JNI call and R is its C++ result. A
// failure before the call, or an exception from it, gives fallback instead.
template <class R, class Call>
R JavaBridge::Invoke(UBridgeMethod method, const Args& args, R fallback, Call call) {
    if (!Usable(method)) return fallback;
    JNIEnv* env = JavaVm::Env();
    if (!env) return fallback;
    // Opened before the arguments are converted, because ToJava makes a local reference for each
    // text.
    LocalFrame frame(env);
    if (!frame.ok()) return fallback;
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // Java reads each jvalue by the method's signature, so the caller's type must match it:
        // bool for Z, int32_t for I, int64_t for J.
        if (const auto* text = std::get_if<std::optional<std::string>>(&args[i]))
            values[i].l = JavaVm::ToJava(env, *text);
        else if (const bool* flag = std::get_if<bool>(&args[i]))
            values[i].z = *flag ? JNI_TRUE : JNI_FALSE;
        else if (const int32_t* number = std::get_if<int32_t>(&args[i]))
            values[i].i = *number;
        else
            values[i].j = std::get<int64_t>(args[i]);
    }
    R result = call(env, methods_[static_cast<size_t>(method)], values.data());
    // Checked right after the call: a result that came with an exception means nothing.
    if (JavaVm::ClearException(env, Where(method))) return fallback;
    return result;
}

void JavaBridge::CallVoid(UBridgeMethod method, const Args& args) {
    // Invoke has to return something, so a dummy 0 takes the place of void.
    Invoke(method, args, 0, [this](JNIEnv* env, jmethodID id, const jvalue* values) {
        env->CallStaticVoidMethodA(class_, id, values);
        return 0;
    });
}

bool JavaBridge::CallBool(UBridgeMethod method, const Args& args) {
    return Invoke(method, args, false, [this](JNIEnv* env, jmethodID id, const jvalue* values) {
        return env->CallStaticBooleanMethodA(class_, id, values) == JNI_TRUE;
    });
}

std::optional<std::string> JavaBridge::CallText(UBridgeMethod method, const Args& args) {
    return Invoke(method, args, std::optional<std::string>(),
                  [this](JNIEnv* env, jmethodID id, const jvalue* values) -> std::optional<std::string> {
                      jobject text = env->CallStaticObjectMethodA(class_, id, values);
                      // The reference must not be read while an exception is pending; leaving here
                      // lets Invoke log and clear it.
                      if (env->ExceptionCheck()) return std::nullopt;
                      // Copied inside Invoke's frame, since the local string is gone once that
                      // ends.
                      return JavaVm::FromJava(env, static_cast<jstring>(text));
                  });
}

// Opens no LocalFrame, because the reference has to outlive this call; the caller must free it.
jobject JavaBridge::CallObject(UBridgeMethod method) {
    if (!Usable(method)) return nullptr;
    JNIEnv* env = JavaVm::Env();
    jobject answer = env->CallStaticObjectMethod(class_, methods_[static_cast<size_t>(method)]);
    if (JavaVm::ClearException(env, Where(method))) return nullptr;
    return answer;
}

nlohmann::json JavaBridge::CallActivity(const std::string& methodName,
                                        const std::vector<nlohmann::ordered_json>& args) {
    const std::string where = "the activity's " + methodName;
    if (!activity_) {
        LOG_ERROR("app") << where << ": no activity";
        return nullptr;
    }
    JNIEnv* env = JavaVm::Env();
    if (!env) return nullptr;
    LocalFrame frame(env);
    if (!frame.ok()) return nullptr;

    jclass classClass = env->FindClass("java/lang/Class");
    jobjectArray types =
        classClass ? env->NewObjectArray(static_cast<jsize>(args.size()), classClass, nullptr) : nullptr;
    if (JavaVm::ClearException(env, where) || !types) return nullptr;
    // Filled side by side with types: types picks the overload and values holds what is passed.
    // Arguments 7, "x" and true give int, String and boolean.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const nlohmann::ordered_json& arg = args[i];
        const char* box = nullptr;
        if (arg.is_string() || arg.is_null()) {
            // A null carries no type of its own and is passed as a null String.
            box = "java/lang/String";
            values[i].l = arg.is_null() ? nullptr : JavaVm::ToJava(env, arg.get_ref<const std::string&>());
        } else if (arg.is_boolean()) {
            box = "java/lang/Boolean";
            values[i].z = arg.get<bool>() ? JNI_TRUE : JNI_FALSE;
        } else if (arg.is_number_integer() && arg.is_number_unsigned() &&
                   arg.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) {
            // Larger than a Java long can hold, so it gets no box and is refused below instead of
            // wrapping to a negative number.
            box = nullptr;
        } else if (arg.is_number_integer()) {
            const int64_t n = arg.get<int64_t>();
            // The value picks the type: 2147483647 goes as int, 2147483648 as long. getMethod
            // matches exactly, so a 5 does not find a method declared with long.
            const bool small =
                n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max();
            box = small ? "java/lang/Integer" : "java/lang/Long";
            if (small)
                values[i].i = static_cast<jint>(n);
            else
                values[i].j = n;
        } else if (arg.is_number_float()) {
            box = "java/lang/Double";
            values[i].d = arg.get<double>();
        }
        // Json arrays and objects end up here too, as no branch gives them a box.
        if (!box) {
            LOG_ERROR("app") << where << ": argument " << i << " (" << arg.dump()
                             << ") has no Java form; not called";
            return nullptr;
        }
        jobject type = ParameterClass(env, box);
        if (JavaVm::ClearException(env, where) || !type) return nullptr;
        env->SetObjectArrayElement(types, static_cast<jsize>(i), type);
    }

    // getMethod on the activity's actual class also finds public methods it inherits.
    jclass activityClass = env->GetObjectClass(activity_);
    jmethodID getMethod = env->GetMethodID(
        classClass, "getMethod", "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
    if (JavaVm::ClearException(env, where) || !getMethod) return nullptr;
    jobject reflected =
        env->CallObjectMethod(activityClass, getMethod, JavaVm::ToJava(env, methodName), types);
    // NoSuchMethodException when no public method takes these argument types.
    if (JavaVm::ClearException(env, where) || !reflected) return nullptr;
    // With a method id the plain JNI calls can be used, which spares Method.invoke and its boxed
    // arguments.
    jmethodID id = env->FromReflectedMethod(reflected);
    jclass methodClass = env->FindClass("java/lang/reflect/Method");
    jmethodID getReturnType =
        methodClass ? env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;") : nullptr;
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    if (JavaVm::ClearException(env, where) || !id || !getReturnType || !getName) return nullptr;
    // JNI has a separate call function for each kind of return type, so the type's name is read
    // first: "int" for the primitive, "java.lang.String" for the class.
    jobject returnType = env->CallObjectMethod(reflected, getReturnType);
    if (JavaVm::ClearException(env, where) || !returnType) return nullptr;
    jobject returnName = env->CallObjectMethod(returnType, getName);
    if (JavaVm::ClearException(env, where)) return nullptr;
    const std::string returns = JavaVm::FromJava(env, static_cast<jstring>(returnName)).value_or("");

    nlohmann::json answer = nullptr;
    const jvalue* v = values.data();
    if (returns == "void") {
        env->CallVoidMethodA(activity_, id, v);
    } else if (returns == "boolean") {
        answer = env->CallBooleanMethodA(activity_, id, v) == JNI_TRUE;
    } else if (returns == "int") {
        answer = env->CallIntMethodA(activity_, id, v);
    } else if (returns == "long") {
        answer = static_cast<int64_t>(env->CallLongMethodA(activity_, id, v));
    } else if (returns == "float") {
        answer = env->CallFloatMethodA(activity_, id, v);
    } else if (returns == "double") {
        answer = env->CallDoubleMethodA(activity_, id, v);
    } else if (returns == "java.lang.String") {
        jobject text = env->CallObjectMethodA(activity_, id, v);
        // The text is read only without a pending exception; a null String leaves answer null.
        if (!env->ExceptionCheck())
            if (auto read = JavaVm::FromJava(env, static_cast<jstring>(text))) answer = *read;
    } else {
        // Still called for its effect, though the returned object has no json form here.
        env->CallObjectMethodA(activity_, id, v);
        if (!env->ExceptionCheck())
            LOG_WARN("app") << where << " answers a " << returns
                            << ", which the game cannot read; taken as null";
    }
    // Covers all the branches above: whatever a throwing call stored in answer is dropped.
    if (JavaVm::ClearException(env, where)) return nullptr;
    return answer;
}
