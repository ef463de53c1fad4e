// Every call from the game into the Java host, against a real JVM and host
// classes of the host's shape that record what reaches them.
#include <gtest/gtest.h>

#include <functional>

#include "bridge/demo_class.h"
#include "bridge/host_call.h"
#include "support/jvm_environment.h"

namespace numberzoo {
namespace {

::testing::Environment* const g_jvm =
    ::testing::AddGlobalTestEnvironment(new testing::JvmEnvironment(NZ_BRIDGE_TEST_JAR));

// Makes each call from the game into Java and compares two records of it: the bridge's own report
// in hostCalls and the list kept by the Java host classes. Both are needed, since a report alone
// would not show that the call arrived. Taking the Java list empties it, and it outlives a test
// because the JVM is shared, so SetUp takes it once before the test body runs. Further tests cover
// a Java method that throws, leaked local references and the order in which sound resumes.
class HostCallTest : public testing::JvmFixture {
protected:
    void SetUp() override {
        JvmFixture::SetUp();
        if (env) takeJavaCalls();
    }

    // What the host classes recorded since the last take.
    std::vector<std::string> takeJavaCalls() {
        jclass recorder = hostClass("org/numberzoo/host/Recorder");
        if (!recorder) return {};
        jmethodID take = env->GetStaticMethodID(recorder, "take", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(recorder, take));
        // ExceptionCheck is among the few JNI functions that may be called with an exception
        // pending, so it comes before the returned string is used.
        EXPECT_FALSE(env->ExceptionCheck());
        std::string all = engine::fromJavaString(env, text);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(recorder);
        std::vector<std::string> lines;
        size_t start = 0;
        // Splits at line breaks: "a\nb" gives two entries, and an empty text gives none instead of
        // one empty entry, so "nothing recorded" compares equal to {}.
        while (!all.empty() && start <= all.size()) {
            const size_t end = all.find('\n', start);
            lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    // Arms the recorder on the Java side, so the host method called next throws.
    void failNextJavaCall() {
        jclass recorder = hostClass("org/numberzoo/host/Recorder");
        env->CallStaticVoidMethod(recorder, env->GetStaticMethodID(recorder, "failNextCall", "()V"));
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(recorder);
    }

    // "HostActivity.getAd ()L...; [args] instance", the class without its package.
    std::vector<std::string> hostCallLines() const {
        std::vector<std::string> out;
        for (const HostCall& c : hostCalls) {
            // Turns org/numberzoo/host/HostView into HostView. For a path without a slash, rfind
            // gives npos and adding 1 wraps to 0, which keeps the whole name.
            std::string line = c.classPath.substr(c.classPath.rfind('/') + 1) + "." + c.method + " " + c.signature;
            for (const std::string& a : c.args) line += " [" + a + "]";
            // Static calls that were found get no suffix, so a failed lookup shows up as a
            // mismatch in any row.
            if (!c.isStatic) line += " instance";
            if (!c.found) line += " NOT FOUND";
            out.push_back(line);
        }
        return out;
    }
};

// The call is held in the row and not made while the table is built; the test body makes it after
// SetUp has emptied the Java list.
struct Row {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> host;  // the bridge's report, in order
    std::vector<std::string> java;  // what reached the host classes
};

void PrintTo(const Row& c, std::ostream* os) { *os << c.name; }

class BridgeRow : public HostCallTest, public ::testing::WithParamInterface<Row> {};

TEST_P(BridgeRow, ReachesTheHostAsListed) {
    GetParam().call();
    EXPECT_EQ(hostCallLines(), GetParam().host);
    EXPECT_EQ(takeJavaCalls(), GetParam().java);
}

// JNI signature of a method that takes nothing and returns a HostActivity. It is part of the
// lookup, so a method with another return type would not be found.
const char* const kActivityObject = "()Lorg/numberzoo/host/HostActivity;";
std::string activityStatic(const char* method) { return std::string("HostActivity.") + method + " " + kActivityObject; }

// The banner rows list two calls because getAd returns the activity on which adshow or adhide is
// then called. The gallery row holds a four-byte UTF-8 character, which JNI's modified UTF-8
// writes as two surrogates of three bytes each, so the text cannot go through NewStringUTF
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Bridge, BridgeRow,
    ::testing::Values(
        Row{"full_screen_ad", [] { demoClass::ShowFullScreenAd(); },
            {"HostBaseActivity.showInterstitialAd ()V"}, {"HostBaseActivity.showInterstitialAd()"}},
        Row{"promotion_popup_off_menu", [] { demoClass::QuilPromotion_ShowHomeScreenPopup(false); },
            {activityStatic("mainScreenFalse")}, {"HostActivity.mainScreenFalse()"}},
        Row{"promotion_popup_on_menu", [] { demoClass::QuilPromotion_ShowHomeScreenPopup(true); },
            {activityStatic("mainScreenTrue")}, {"HostActivity.mainScreenTrue()"}},
        Row{"show_more", [] { demoClass::QuilPromotion_ShowMoreButton(); }, {activityStatic("showMore")},
            {"HostActivity.showMore()"}},
        Row{"hide_more", [] { demoClass::QuilPromotion_HideMoreButton(); }, {activityStatic("hideMore")},
            {"HostActivity.hideMore()"}},
        Row{"multitouch_on", [] { demoClass::setMultiTouchOn(true); }, {"HostView.multitouchon ()V"},
            {"HostView.multitouchon()"}},
        Row{"multitouch_off", [] { demoClass::setMultiTouchOn(false); }, {"HostView.multitouchoff ()V"},
            {"HostView.multitouchoff()"}},
        Row{"show_banner", [] { demoClass::Show_Banner(); },
            {activityStatic("getAd"), "HostActivity.adshow ()V instance"},
            {"HostActivity.getAd()", "activity.adshow()"}},
        Row{"hide_banner", [] { demoClass::Hide_Banner(); },
            {activityStatic("getAd"), "HostActivity.adhide ()V instance"},
            {"HostActivity.getAd()", "activity.adhide()"}},
        Row{"language_code", [] { demoClass::My_LanguageCodeIs(-7); },
            {"HostActivity.call_multilang (Ljava/lang/String;)V [-7]"}, {"HostActivity.call_multilang(-7)"}},
        Row{"share_sheet", [] { demoClass::Open_Share_Sheet(); },
            {"HostJniBridge.SaveImageAndroidJNI (Ljava/lang/String;)V [Image_Save.png]"},
            {"HostJniBridge.SaveImageAndroidJNI(Image_Save.png)"}},
        // Text beyond the Basic Multilingual Plane arrives intact.
        Row{"save_to_gallery", [] { demoClass::saveToGallry("/tmp/Zoo \xc3\xbc \xf0\x9f\x90\x98.png"); },
            {"HostJniBridge.SaveImageToGallery (Ljava/lang/String;)V [/tmp/Zoo \xc3\xbc \xf0\x9f\x90\x98.png]"},
            {"HostJniBridge.SaveImageToGallery(/tmp/Zoo \xc3\xbc \xf0\x9f\x90\x98.png)"}},
        Row{"video_ad", [] { demoClass::ShowAdColonyAd(); }, {"HostVideoAdActivity.showAdColonyVideoAd ()V"},
            {"HostVideoAdActivity.showAdColonyVideoAd()"}},
        Row{"load_promotion_is_empty", [] { demoClass::LoadQuilPromotion(); }, {}, {}},
        Row{"banner_setup_is_empty", [] { demoClass::Initialize_AdmobBanner(); }, {}, {}},
        Row{"animation_and_video_setup_are_empty",
            [] {
                // One row serves four functions because they share one expectation, two empty
                // lists; a call made by one of them would appear there by name.
                demoClass::StartAnimation();
                demoClass::StopAnimation();
                demoClass::ConfigureAdColony();
                demoClass::Photo_Save();
            },
            {}, {}}),
    [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

TEST_F(HostCallTest, AThrowingHostMethodLeavesNothingPending) {
    failNextJavaCall();
    demoClass::ShowAdColonyAd();
    // With an exception still pending, the JNI calls made by Show_Banner below would not be
    // allowed.
    EXPECT_FALSE(env->ExceptionCheck());
    demoClass::Show_Banner();  // the next call works as usual
    // The throwing call is listed too, as the recorder notes a call before it throws.
    EXPECT_EQ(takeJavaCalls(), (std::vector<std::string>{"HostVideoAdActivity.showAdColonyVideoAd()",
                                                         "HostActivity.getAd()", "activity.adshow()"}));
}

// A local reference left behind per call would overflow this frame, and
// -Xcheck:jni would say so.
TEST_F(HostCallTest, CallsLeaveNoLocalReferencesBehind) {
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    for (int i = 0; i < 100; ++i) {
        demoClass::Show_Banner();
        demoClass::My_LanguageCodeIs(i);
        demoClass::saveToGallry("x.png");
        demoClass::QuilPromotion_ShowHomeScreenPopup(false);
    }
    env->PopLocalFrame(nullptr);
    // Each round reaches Java five times, twice for Show_Banner (getAd, then adshow) and once for
    // each of the others, so 100 rounds give 500.
    EXPECT_EQ(takeJavaCalls().size(), 500u);
}

TEST_F(HostCallTest, ResumeGameResumesEffectsThenMusic) {
    demoClass::ResumeGame();
    EXPECT_TRUE(logged("Setting ResumeGame"));
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0].call, "resumeAllEffects");
    EXPECT_EQ(audio[1].call, "resumeBackgroundMusic");
    EXPECT_TRUE(hostCalls.empty());
}

}  // namespace
}  // namespace numberzoo
