// The Java method lookup against a real JVM in this process, with Java
// classes of our own (java/org/numberzoo/enginetest). A JVM can be created
// once per process, so one global environment starts it, with -Xcheck:jni
// and its output captured: any JNI warning fails the test that caused it.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <thread>

#include "engine/platform/jni/java_lookup.h"
#include "jvm_output.h"

using engine::JavaCallRecord;
using engine::JavaLookup;
using engine::JavaMethodInfo;

namespace {

// Runs JavaLookup and the Java string helpers against a live JVM, with Probe as the class that
// exists. A global environment starts the VM and hands it to JavaLookup before the first test. The
// fixture then fetches the JNIEnv, collects the lookups reported to the observer and notes how
// much the JVM has printed so far. After the test it searches only the output added since, and
// also fails on a Java exception left pending.
constexpr const char* kProbe = "org/numberzoo/enginetest/Probe";

using numberzoo::testing::captureJvmOutput;
using numberzoo::testing::jvmOutput;

// Stays null if the VM did not start, which the fixture checks before it asks for an environment.
JavaVM* g_vm = nullptr;

// GoogleTest takes ownership of a registered environment and deletes it itself, so the plain new
// at the registration needs no delete.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_vm = numberzoo::testing::startTestJvm(NZ_JAVA_TEST_JAR);
        ASSERT_NE(g_vm, nullptr);
        JavaLookup::setJavaVM(g_vm);
    }
    // The VM is left to the process exit: none can be created after
    // DestroyJavaVM, and destroying waits for every attached thread.
};

::testing::Environment* const g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class JavaLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_vm, nullptr);
        // A JNIEnv belongs to one thread, so env_ may be used only on the thread that runs the
        // test body.
        env_ = JavaLookup::getEnv();
        ASSERT_NE(env_, nullptr);
        outputBefore_ = jvmOutput().size();
        JavaLookup::setObserver([this](const JavaCallRecord& r) { records_.push_back(r); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed before the fixture and its records_
        // are destroyed.
        JavaLookup::setObserver(nullptr);
        EXPECT_FALSE(env_->ExceptionCheck()) << "a Java exception was left pending";
        // The tests share one VM and one thread, so an exception left here would reach the next
        // test; it is cleared even when the check above has failed.
        env_->ExceptionClear();
        std::string output = jvmOutput().substr(outputBefore_);
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    }

    JNIEnv* env_ = nullptr;
    size_t outputBefore_ = 0;
    std::vector<JavaCallRecord> records_;
};

TEST_F(JavaLookupTest, FindsAndCallsAStaticMethod) {
    JavaMethodInfo info;
    ASSERT_TRUE(JavaLookup::getStaticMethodInfo(info, kProbe, "add", "(II)I"));
    EXPECT_EQ(info.env, env_);
    EXPECT_EQ(info.env->CallStaticIntMethod(info.classID, info.methodID, 2, 3), 5);
    // -Xcheck:jni warns when another JNI call follows a Java call with no exception check between
    // them, and TearDown turns such a warning into a failure.
    ASSERT_FALSE(env_->ExceptionCheck());
    JavaLookup::releaseMethodInfo(info);
    EXPECT_EQ(info.classID, nullptr);

    // One record for the whole sequence: neither the call through the method ID nor the release
    // may be reported as a lookup.
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_EQ(records_[0].classPath, kProbe);
    EXPECT_EQ(records_[0].method, "add");
    EXPECT_EQ(records_[0].signature, "(II)I");
    EXPECT_TRUE(records_[0].isStatic);
    EXPECT_TRUE(records_[0].found);
}

TEST_F(JavaLookupTest, CallsAnInstanceMethodOnAReturnedObject) {
    JavaMethodInfo make;
    ASSERT_TRUE(JavaLookup::getStaticMethodInfo(make, kProbe, "make", "(I)Lorg/numberzoo/enginetest/Probe;"));
    // The object has to keep this 6, since times(7) below must give 42. The reference stays valid
    // after the lookup that led to it is released.
    jobject probe = make.env->CallStaticObjectMethod(make.classID, make.methodID, 6);
    ASSERT_FALSE(env_->ExceptionCheck());
    JavaLookup::releaseMethodInfo(make);
    ASSERT_NE(probe, nullptr);

    JavaMethodInfo times;
    ASSERT_TRUE(JavaLookup::getMethodInfo(times, kProbe, "times", "(I)I"));
    EXPECT_EQ(times.env->CallIntMethod(probe, times.methodID, 7), 42);
    ASSERT_FALSE(env_->ExceptionCheck());
    JavaLookup::releaseMethodInfo(times);
    // This reference came from the Java call and not from a lookup, so releaseMethodInfo does not
    // cover it and the test deletes it.
    env_->DeleteLocalRef(probe);
    ASSERT_EQ(records_.size(), 2u);
    EXPECT_FALSE(records_[1].isStatic);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct Missing {
    const char* name;
    const char* classPath;
    const char* method;
    const char* signature;
    bool isStatic;
};

void PrintTo(const Missing& c, std::ostream* os) { *os << c.name; }

class MissingJava : public JavaLookupTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingJava, FailsQuietlyWithNothingPending) {
    const Missing& c = GetParam();
    JavaMethodInfo info;
    bool found = c.isStatic ? JavaLookup::getStaticMethodInfo(info, c.classPath, c.method, c.signature)
                            : JavaLookup::getMethodInfo(info, c.classPath, c.method, c.signature);
    EXPECT_FALSE(found);
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
    EXPECT_FALSE(env_->ExceptionCheck());
    // A failed lookup is still reported, exactly once, with found set to false.
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_FALSE(records_[0].found);
    EXPECT_EQ(records_[0].isStatic, c.isStatic);
    JavaLookup::releaseMethodInfo(info);  // harmless on a failed lookup
}

// Rows with an unknown or dotted class path fail at the class; the others find Probe and fail at
// the method. JNI raises a Java error in both cases, and the lookup has to clear it. A static
// method looked up as an instance method, or the reverse, counts as missing too.
INSTANTIATE_TEST_SUITE_P(
    Lookups, MissingJava,
    ::testing::Values(Missing{"missing_class", "org/numberzoo/enginetest/NoSuchClass", "add", "(II)I", true},
                      Missing{"dotted_class_path", "org.numberzoo.enginetest.Probe", "add", "(II)I", true},
                      Missing{"missing_static_method", kProbe, "showInterstitialAd", "()V", true},
                      Missing{"wrong_signature", kProbe, "add", "(FF)F", true},
                      Missing{"malformed_signature", kProbe, "add", "(II", true},
                      Missing{"static_looked_up_as_instance", kProbe, "add", "(II)I", false},
                      Missing{"instance_looked_up_as_static", kProbe, "value", "()I", true},
                      Missing{"missing_instance_method", kProbe, "nothing", "()V", false}),
    [](const ::testing::TestParamInfo<Missing>& param) { return std::string(param.param.name); });

// Many lookups in one native frame: a leaked local class reference per
// lookup would make -Xcheck:jni warn about the frame's capacity.
TEST_F(JavaLookupTest, RepeatedLookupsLeaveNoLocalReferencesBehind) {
    // The frame asks for room for 16 local references while the loop makes 600 lookups, so one
    // reference leaked per round already goes far past it.
    ASSERT_EQ(env_->PushLocalFrame(16), 0);
    for (int i = 0; i < 200; ++i) {
        JavaMethodInfo info;
        ASSERT_TRUE(JavaLookup::getStaticMethodInfo(info, kProbe, "add", "(II)I"));
        JavaLookup::releaseMethodInfo(info);
        // These two fail at different points: here the class is found and its reference must still
        // be dropped, while in the next lookup the class itself is missing.
        JavaLookup::getStaticMethodInfo(info, kProbe, "missing", "()V");
        JavaLookup::getStaticMethodInfo(info, "org/numberzoo/enginetest/Missing", "missing", "()V");
    }
    env_->PopLocalFrame(nullptr);
}

// The text is a std::string and not a char pointer because one case contains a NUL byte.
struct Text {
    int which;  // index into Probe.EXPECTED
    std::string utf8;
    const char* name;
};

void PrintTo(const Text& c, std::ostream* os) { *os << c.name; }

class JavaStrings : public JavaLookupTest, public ::testing::WithParamInterface<Text> {};

// Each direction is checked against Probe's own copy: first Java compares the text made here, then
// Java's text is compared with the bytes here. A plain round trip would hide two conversions that
// are wrong in opposite ways.
TEST_P(JavaStrings, ArriveInJavaAndComeBackUnchanged) {
    const Text& c = GetParam();
    JavaMethodInfo check;
    ASSERT_TRUE(JavaLookup::getStaticMethodInfo(check, kProbe, "isExpected", "(ILjava/lang/String;)Z"));
    jstring text = engine::newJavaString(env_, c.utf8);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(env_->CallStaticBooleanMethod(check.classID, check.methodID, c.which, text));
    ASSERT_FALSE(env_->ExceptionCheck());
    env_->DeleteLocalRef(text);
    JavaLookup::releaseMethodInfo(check);

    JavaMethodInfo expected;
    ASSERT_TRUE(JavaLookup::getStaticMethodInfo(expected, kProbe, "expected", "(I)Ljava/lang/String;"));
    auto back = static_cast<jstring>(env_->CallStaticObjectMethod(expected.classID, expected.methodID, c.which));
    ASSERT_FALSE(env_->ExceptionCheck());
    EXPECT_EQ(engine::fromJavaString(env_, back), c.utf8);
    env_->DeleteLocalRef(back);
    JavaLookup::releaseMethodInfo(expected);
}

// JNI's modified UTF-8 encodes NUL and characters beyond U+FFFF differently from standard UTF-8,
// which the emoji and embedded_nul rows exercise. The split literal before "ber" keeps b and e
// from being read as more hex digits, and the length 12 is 6 + 1 + 5, counting the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, JavaStrings,
    ::testing::Values(Text{0, "", "empty"}, Text{1, "Number Zoo", "ascii"},
                      Text{2, "caf\xC3\xA9 \xC3\xBC" "ber", "accents"},
                      Text{3, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89", "chinese"},
                      Text{4, "lion \xF0\x9F\xA6\x81 and zebra \xF0\x9F\xA6\x93", "emoji"},
                      Text{5, std::string("before\0after", 12), "embedded_nul"}),
    [](const ::testing::TestParamInfo<Text>& param) { return std::string(param.param.name); });

TEST_F(JavaLookupTest, StringHelpersAreNullSafeAndReplaceBrokenText) {
    EXPECT_EQ(engine::fromJavaString(env_, nullptr), "");
    EXPECT_EQ(engine::fromJavaString(nullptr, nullptr), "");
    EXPECT_EQ(engine::newJavaString(nullptr, "x"), nullptr);
    // A stray continuation byte, a cut sequence and an overlong NUL.
    jstring broken = engine::newJavaString(env_, "a\x80" "b\xE4\xB8" "c\xC0\x80");
    // Each bad byte becomes its own U+FFFD: one for the stray 0x80, two for the cut E4 B8 and two
    // for C0 80.
    EXPECT_EQ(engine::fromJavaString(env_, broken),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD");
    env_->DeleteLocalRef(broken);
}

TEST_F(JavaLookupTest, ANativeThreadIsAttachedAndCanCall) {
    jint sum = 0;
    bool found = false;
    // The worker calls through info.env and not env_, which belongs to the main thread. Its
    // results are plain variables, read only after join.
    std::thread worker([&] {
        JavaMethodInfo info;
        found = JavaLookup::getStaticMethodInfo(info, kProbe, "add", "(II)I");
        if (found) {
            sum = info.env->CallStaticIntMethod(info.classID, info.methodID, 40, 2);
            // TearDown sees only the main thread's exceptions, so one raised here is cleared on
            // the spot and shows as a sum of -1.
            if (info.env->ExceptionCheck()) info.env->ExceptionClear(), sum = -1;
            JavaLookup::releaseMethodInfo(info);
        }
    });
    worker.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(sum, 42);
}

TEST_F(JavaLookupTest, WithoutAVmEveryLookupFailsAndNothingIsCalled) {
    JavaLookup::setJavaVM(nullptr);
    JavaMethodInfo info;
    bool found = JavaLookup::getStaticMethodInfo(info, kProbe, "add", "(II)I");
    JNIEnv* env = JavaLookup::getEnv();
    // The VM is put back before the first check, because the ASSERT below can leave the test early
    // and later fixtures need the VM to get their environment.
    JavaLookup::setJavaVM(g_vm);
    EXPECT_FALSE(found);
    EXPECT_EQ(env, nullptr);
    EXPECT_EQ(info.env, nullptr);
    ASSERT_EQ(records_.size(), 1u);
    EXPECT_FALSE(records_[0].found);
}

}  // namespace
