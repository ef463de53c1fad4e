// The four native entry points as the Java host calls them: through their
// JNI exports with real Java strings, on a running scene and the real store.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "app/globals.h"
#include "bridge/demo_class.h"
#include "bridge/entry_points.h"
#include "support/jvm_environment.h"

namespace numberzoo {
namespace {

// Calls the exported JNI functions against a running 1024x768 scene and a store on disk, then
// checks the scene's scale, the global scale variables, the log, the message boxes and what a
// second store connection reads. Calls made on the game's thread take effect at once; calls from
// another attached thread wait for the next tick. Squeezes last half a second, so tests step time
// by 0.25 or 0.5 to look at them half-way or finished. The number parser is also tested directly,
// with no Java string involved.
class EntryPointTest : public testing::JvmFixture {
protected:
    void SetUp() override {
        JvmFixture::SetUp();
        engine::View* view = engine::View::create("test", engine::Size(1024, 768));
        // The design size equals the view size, so one scene unit is one pixel and the edge checks
        // can use 768 for the top and 0 for the bottom.
        view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        scenes().setView(view);
        scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        scenes().runWithScene(scene);
        eng().tick();
        // The reference is held for the whole test and deleted in TearDown before the base class
        // runs its own. Without an env it stays null, which TearDown checks.
        bridgeClass = env ? hostClass("org/numberzoo/host/HostJniBridge") : nullptr;
    }
    void TearDown() override {
        if (bridgeClass) env->DeleteLocalRef(bridgeClass);
        JvmFixture::TearDown();
    }

    // A nullptr becomes a null Java string, which is a different case from "", a real Java string
    // of length zero.
    void scaleMyView(const char* textOrNull) {
        jstring text = textOrNull ? env->NewStringUTF(textOrNull) : nullptr;
        Java_org_numberzoo_host_HostJniBridge_ScaleMyView(env, bridgeClass, text);
        if (text) env->DeleteLocalRef(text);
    }
    // As another process sharing the file sees it.
    float storedScaleRatio() { return engine::openSqliteStore(dir().storePath())->getFloat("Scale_Ratio"); }
    void storeScaleRatio(float value) {
        // Plants a marker such as 0.25. If the entry point writes the ratio afterwards the marker
        // is gone, so reading it back shows that nothing was stored. The flush makes it visible to
        // the second connection.
        store->setFloat("Scale_Ratio", value);
        store->flush();
    }
    engine::Vec2 world(float x, float y) { return scene->convertToWorldSpace(engine::Vec2(x, y)); }
    // Index of a log line, -1 when absent.
    long logIndex(const std::string& line) const {
        for (size_t i = 0; i < logLines.size(); ++i) {
            if (logLines[i] == line) return static_cast<long>(i);
        }
        return -1;
    }

    engine::Scene* scene = nullptr;
    jclass bridgeClass = nullptr;
};

// 99 + 1 gives 100 pixels, a ratio of 1.0, which the scene already has. So no action starts and
// the stored marker stays, though the globals and the log are still updated.
TEST_F(EntryPointTest, NinetyNineKeepsFullHeightAndStoresNothing) {
    storeScaleRatio(0.25f);
    scaleMyView("99");
    EXPECT_TRUE(IsScaleWithAnimation);
    EXPECT_EQ(ScalePixels, 100.0f);
    // Presence is checked first: for a missing line logIndex gives -1, and the order check below
    // would then pass.
    EXPECT_GE(logIndex("Scale : 1.000000"), 0);
    EXPECT_GT(logIndex("99 View Scale"), logIndex("Scale : 1.000000"));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene->getScaleY(), 1.0f);
    EXPECT_EQ(storedScaleRatio(), 0.25f);
}

// 89 + 1 gives 90 pixels, a ratio of 0.9. With the anchor on the top edge, the bottom edge rises
// to 768 - 0.9 * 768 = 76.8.
TEST_F(EntryPointTest, EightyNineSqueezesToNineTenthsWithTheTopEdgeFixed) {
    scaleMyView("89");
    EXPECT_EQ(storedScaleRatio(), 0.9f);
    EXPECT_EQ(scene->getAnchorPoint().x, 0.5f);
    EXPECT_EQ(scene->getAnchorPoint().y, 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1);

    advance(0.25);
    EXPECT_GT(scene->getScaleY(), 0.9f);
    EXPECT_LT(scene->getScaleY(), 1.0f);
    EXPECT_EQ(scene->getScaleX(), 1.0f);
    // Checked in mid-squeeze as well, since the top edge must hold still throughout and not just
    // at the end.
    EXPECT_FLOAT_EQ(world(512, 768).y, 768.f);

    advance(0.25);
    EXPECT_EQ(scene->getScaleY(), 0.9f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(world(512, 768).x, 512.f);
    EXPECT_FLOAT_EQ(world(512, 768).y, 768.f);
    EXPECT_NEAR(world(512, 0).y, 76.8f, 1e-3);
}

TEST_F(EntryPointTest, EightyNineAgainAfterTheSqueezeDoesNothing) {
    scaleMyView("89");
    advance(0.5);
    // The second call is ignored because the scale already equals its target, so the test means
    // nothing unless the first squeeze ended on exactly 0.9f.
    ASSERT_EQ(scene->getScaleY(), 0.9f);
    storeScaleRatio(0.33f);
    scaleMyView("89");
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene->getScaleY(), 0.9f);
    EXPECT_EQ(storedScaleRatio(), 0.33f);
}

// Half-way the scale is about 0.95, not the target 0.9, so the same text counts as a new request:
// the scale jumps back to 1.0 within the call and the ratio is stored again over the marker.
TEST_F(EntryPointTest, EightyNineDuringTheSqueezeStartsItAgain) {
    scaleMyView("89");
    advance(0.25);
    storeScaleRatio(0.33f);
    scaleMyView("89");
    EXPECT_EQ(scene->getScaleY(), 1.0f) << "snaps back to full height";
    EXPECT_EQ(storedScaleRatio(), 0.9f);
    advance(0.25);
    // Half-way through the new squeeze, not at the end of the first one.
    EXPECT_NEAR(scene->getScaleY(), 0.95f, 0.01f);
    advance(0.25);
    EXPECT_EQ(scene->getScaleY(), 0.9f);
}

// n is the number the text should parse to and ratio the final vertical scale, (n + 1) / 100: 49
// gives 0.5 and 0 gives 0.01.
struct Text {
    const char* name;
    const char* text;  // nullptr: a null Java string
    int n;
    float ratio;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const Text& c, std::ostream* os) { *os << c.name; }

class ScaleText : public EntryPointTest, public ::testing::WithParamInterface<Text> {};

TEST_P(ScaleText, ParsesWhatTheHostSent) {
    const Text& c = GetParam();
    scaleMyView(c.text);
    EXPECT_TRUE(IsScaleWithAnimation);
    // The sum is made in double because INT_MAX + 1 overflows an int. The result, 2147483648, is a
    // power of two, so the float holds it exactly.
    EXPECT_EQ(ScalePixels, static_cast<float>(static_cast<double>(c.n) + 1.0));
    EXPECT_GE(logIndex(std::to_string(c.n) + " View Scale"), 0);
    advance(0.5);
    EXPECT_FLOAT_EQ(scene->getScaleY(), c.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScaleText,
    ::testing::Values(Text{"letters", "abc", 0, 0.01f}, Text{"null_string", nullptr, 0, 0.01f},
                      Text{"empty", "", 0, 0.01f}, Text{"blanks_and_sign", "  +49 px", 49, 0.5f},
                      Text{"huge_saturates", "99999999999999", INT_MAX, 21474836.48f}),
    [](const ::testing::TestParamInfo<Text>& p) { return std::string(p.param.name); });

struct Number {
    const char* name;
    const char* text;
    int value;
};

void PrintTo(const Number& c, std::ostream* os) { *os << c.name; }

class HostNumber : public ::testing::TestWithParam<Number> {};

TEST_P(HostNumber, Parses) { EXPECT_EQ(parseHostNumber(GetParam().text), GetParam().value); }

// Leading white space and one sign are skipped, digits must follow the sign directly, and parsing
// stops at the first other character. Values outside the int range stop at its ends, judged by
// value and not by digit count, as the long run of zeros before 42 shows.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HostNumber,
    ::testing::Values(Number{"plain", "89", 89}, Number{"negative_then_letters", "  -12abc", -12},
                      Number{"tab_newline", "\t\n 5", 5}, Number{"plus", "+7", 7}, Number{"sign_alone", "-", 0},
                      Number{"blank_after_sign", "- 5", 0}, Number{"letters", "abc", 0}, Number{"null", nullptr, 0},
                      Number{"int_max", "2147483647", INT_MAX}, Number{"one_past_max", "2147483648", INT_MAX},
                      Number{"far_past_max", "99999999999999999999999999", INT_MAX},
                      Number{"int_min", "-2147483648", INT_MIN}, Number{"one_past_min", "-2147483649", INT_MIN},
                      Number{"far_past_min", "-99999999999999999999999999", INT_MIN},
                      Number{"leading_zeros", "000000000000000000042", 42}),
    [](const ::testing::TestParamInfo<Number>& p) { return std::string(p.param.name); });

// The characters taken from Java are given back on every path: an
// environment whose two string calls count, forwarding to the real one.
struct CountingEnv {
    // Static because the slots of a JNI function table are plain function pointers with no place
    // for captured state. The test must set real before the first call.
    static JNIEnv* real;
    static int gets, releases;
    static const char* JNICALL get(JNIEnv*, jstring s, jboolean* copy) {
        ++gets;
        return real->GetStringUTFChars(s, copy);
    }
    static void JNICALL release(JNIEnv*, jstring s, const char* chars) {
        ++releases;
        real->ReleaseStringUTFChars(s, chars);
    }
};
JNIEnv* CountingEnv::real = nullptr;
int CountingEnv::gets = 0;
int CountingEnv::releases = 0;

TEST_F(EntryPointTest, ScaleMyViewReleasesTheCharactersItTakes) {
    // A copy, so the JVM's own table is left alone while every slot not replaced here still leads
    // to the JVM.
    JNINativeInterface_ table = *env->functions;
    table.GetStringUTFChars = &CountingEnv::get;
    table.ReleaseStringUTFChars = &CountingEnv::release;
    JNIEnv counting;
    counting.functions = &table;
    CountingEnv::real = env;
    CountingEnv::gets = CountingEnv::releases = 0;
    int calls = 0;
    for (const char* text : {"89", "abc", "", "99999999999999", "-99999999999999", "89"}) {
        // Made and deleted through the real env, so the counts hold nothing but what the entry
        // point does.
        jstring s = env->NewStringUTF(text);
        Java_org_numberzoo_host_HostJniBridge_ScaleMyView(&counting, bridgeClass, s);
        env->DeleteLocalRef(s);
        ++calls;
    }
    // Not added to calls: a null string has no characters to take, so neither count may rise.
    Java_org_numberzoo_host_HostJniBridge_ScaleMyView(&counting, bridgeClass, nullptr);
    EXPECT_EQ(CountingEnv::gets, calls);
    EXPECT_EQ(CountingEnv::releases, calls);
}

TEST_F(EntryPointTest, VideoAdAvailabilityShowsTwoMessageBoxes) {
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(env, bridgeClass);
    EXPECT_TRUE(engine::openSqliteStore(dir().storePath())->getBool("isAdColonyAdAvailable"));
    EXPECT_TRUE(demoClass::isAdcolonyAdAvailable());
    Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(env, bridgeClass);
    EXPECT_FALSE(demoClass::isAdcolonyAdAvailable());
    auto other = engine::openSqliteStore(dir().storePath());
    // The flag is kept as false rather than removed, and nothing else has been written to the
    // store.
    ASSERT_EQ(other->entries().size(), 1u);
    EXPECT_FALSE(other->getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(services->boxes, (std::vector<std::string>{"AdColony ad Available|AdColony ad Available",
                                                          "AdColony Video Compelte|AdColony Video Compelte"}));
    EXPECT_TRUE(store->everyWriteFlushed());
}

// A host's own thread (a phone's UI thread) attached to the VM: nothing
// happens there; the game's next frame does every call, in the order made.
TEST_F(EntryPointTest, FromTheHostsOwnThreadTheNextFrameDoesTheCalls) {
    JavaVM* vm = nullptr;
    ASSERT_EQ(env->GetJavaVM(&vm), JNI_OK);
    // A JNIEnv belongs to one thread, so the host thread gets its own by attaching to the VM.
    std::thread host([vm, this] {
        JNIEnv* own = nullptr;
        ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void**>(&own), nullptr), JNI_OK);
        for (const char* text : {"89", "49"}) {
            jstring s = own->NewStringUTF(text);
            Java_org_numberzoo_host_HostJniBridge_ScaleMyView(own, bridgeClass, s);
            // The string is gone long before the next frame, so the entry point has to copy the
            // text during the call and not read it when the frame runs.
            own->DeleteLocalRef(s);
        }
        Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(own, bridgeClass);
        Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(own, bridgeClass);
        Java_org_numberzoo_host_HostJniBridge_saveShareCallback(own, bridgeClass);
        vm->DetachCurrentThread();
    });
    // With the thread finished, whatever the checks below find was done by the calls themselves
    // and not by a frame.
    host.join();
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(IsScaleWithAnimation);
    EXPECT_EQ(ScalePixels, 100.0f);
    EXPECT_TRUE(store->log.empty());
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_TRUE(logLines.empty());

    eng().tick();
    EXPECT_EQ(logLines, (std::vector<std::string>{"Scale : 0.900000", "89 View Scale", "Scale : 0.500000",
                                                  "49 View Scale", "Sharing Done"}));
    EXPECT_EQ(services->boxes, (std::vector<std::string>{"AdColony ad Available|AdColony ad Available",
                                                          "AdColony Video Compelte|AdColony Video Compelte"}));
    // Both scales were applied in turn, 0.9 and then 0.5, so the later one is what stays stored.
    EXPECT_EQ(storedScaleRatio(), 0.5f);
    EXPECT_FALSE(engine::openSqliteStore(dir().storePath())->getBool("isAdColonyAdAvailable"));
    advance(0.5);
    EXPECT_EQ(scene->getScaleY(), 0.5f);
}

TEST_F(EntryPointTest, ShareCallbackOnlyLogs) {
    Java_org_numberzoo_host_HostJniBridge_saveShareCallback(env, bridgeClass);
    EXPECT_TRUE(logged("Sharing Done"));
    EXPECT_TRUE(store->log.empty());
    EXPECT_TRUE(services->boxes.empty());
    EXPECT_TRUE(hostCalls.empty());
}

}  // namespace
}  // namespace numberzoo
