// One Java VM for the whole test process (a VM cannot be made twice in a process), with our test
// doubles on its class path and JNI checking on, handed to the bridge the way the phone does it.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

// Under the leak checker: the VM keeps what it allocates reachable only from its own heap, which the
// checker does not scan, so whatever passes through the VM looks lost. Our own leaks still show.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace {

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + MC_TEST_JAVA_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            // Misuse of JNI (a call with an exception pending, a wrong reference) stops the test.
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            // The test process keeps its own signals (Ctrl-C, the test runner's time-out).
            {const_cast<char*>("-Xrs"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm_, reinterpret_cast<void**>(&env), &args), JNI_OK);
        ASSERT_EQ(JNI_OnLoad(vm_, nullptr), JNI_VERSION_1_6);
    }

private:
    JavaVM* vm_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);
    return RUN_ALL_TESTS();
}
