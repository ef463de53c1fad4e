// One real JVM per test process (the invocation API allows no second one),
// started before the first test with -Xcheck:jni and its output captured, and
// a fixture that fails a test leaving a Java exception pending or making
// the JVM print a JNI warning.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <string>

#include "app/support/app_fixture.h"
#include "jvm_output.h"
#include "engine/platform/jni/java_lookup.h"

namespace numberzoo::testing {


class JvmEnvironment : public ::testing::Environment {
public:
    explicit JvmEnvironment(std::string classPath) : classPath_(std::move(classPath)) {}
    void SetUp() override {
        JavaVM* vm = startTestJvm(classPath_);
        ASSERT_NE(vm, nullptr);
        // As the shared library's load hook does.
        engine::JavaLookup::setJavaVM(vm);
    }
    // The VM is left to the process exit: none can be created after it.

private:
    std::string classPath_;
};

class JvmFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        env = engine::JavaLookup::getEnv();
        ASSERT_NE(env, nullptr) << "no Java VM";
        outputBefore_ = jvmOutput().size();
    }
    void TearDown() override {
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
            env->ExceptionClear();
        }
        const std::string output = jvmOutput().substr(outputBefore_);
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        AppFixture::TearDown();
    }

    // A static method called with plain JNI, outside the bridge.
    jclass hostClass(const char* path) {
        jclass c = env->FindClass(path);
        EXPECT_NE(c, nullptr) << path;
        return c;
    }

    JNIEnv* env = nullptr;

private:
    size_t outputBefore_ = 0;
};

}  // namespace numberzoo::testing
