// A Java host that lacks the advertisement method and the video-ad class:
// the calls do nothing and leave no Java exception behind.
#include <gtest/gtest.h>

#include "bridge/demo_class.h"
#include "support/jvm_environment.h"

namespace numberzoo {
namespace {

::testing::Environment* const g_jvm =
    ::testing::AddGlobalTestEnvironment(new testing::JvmEnvironment(NZ_BRIDGE_MISSING_HOST_JAR));

using MissingHostTest = testing::JvmFixture;

TEST_F(MissingHostTest, CallsToAbsentMethodsDoNothing) {
    demoClass::ShowFullScreenAd();
    app.applicationWillEnterForeground();
    demoClass::ShowAdColonyAd();
    EXPECT_FALSE(env->ExceptionCheck());
    ASSERT_EQ(hostCalls.size(), 3u);
    for (const HostCall& c : hostCalls) EXPECT_FALSE(c.found) << c.classPath << "." << c.method;

    // The class is there; nothing of it ran.
    jclass base = hostClass("org/numberzoo/host/HostBaseActivity");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(env->GetStaticIntField(base, env->GetStaticFieldID(base, "calls", "I")), 0);
    env->DeleteLocalRef(base);
}

}  // namespace
}  // namespace numberzoo
