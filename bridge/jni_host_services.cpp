// The host services of a Java host, over JNI: each call is looked up by the
// engine's Java method lookup and made only when found; local references are
// dropped and a Java exception is cleared before the game goes on. Linking
// this file in makes these the game's host services (without a VM every
// lookup fails, as in the default services).
#include <jni.h>

#include "bridge/java_calls.h"
#include "engine/platform/jni/java_lookup.h"

namespace numberzoo {

namespace {

// The return type's first character in a JNI signature: 'V', 'L', ...
char returnKind(const char* signature) {
    const char* close = signature;
    while (*close && *close != ')') ++close;
    return *close ? close[1] : '\0';
}

class JniHostServices final : public HostBridge {
protected:
    void callStatic(const host::Method& method, const std::vector<std::string>& args) override {
        call(method, args, nullptr, nullptr);
    }

    void callOnObject(const host::Method& getter, const host::Method& method) override {
        jobject object = nullptr;
        call(getter, {}, nullptr, &object);
        if (!object) return;
        call(method, {}, object, nullptr);
        if (JNIEnv* env = engine::JavaLookup::getEnv()) env->DeleteLocalRef(object);
    }

private:
    // Without `instance` the method is static. When it returns an object and
    // `result` is given, `result` receives it as a local reference the caller
    // deletes; otherwise the result is dropped.
    static void call(const host::Method& method, const std::vector<std::string>& args, jobject instance,
                     jobject* result) {
        if (result) *result = nullptr;
        HostCall report = describe(method, args, instance == nullptr);
        engine::JavaMethodInfo info;
        report.found = report.isStatic
                           ? engine::JavaLookup::getStaticMethodInfo(info, method.classPath, method.name, method.signature)
                           : engine::JavaLookup::getMethodInfo(info, method.classPath, method.name, method.signature);
        reportHostCall(report);
        if (!report.found) return;

        JNIEnv* env = info.env;
        std::vector<jvalue> values(args.size());
        bool ready = true;
        for (size_t i = 0; i < args.size(); ++i) {
            values[i].l = engine::newJavaString(env, args[i]);
            ready = ready && values[i].l != nullptr;
        }
        jobject returned = nullptr;
        if (ready) {
            const jvalue* argv = values.empty() ? nullptr : values.data();
            const char kind = returnKind(method.signature);
            if (kind == 'L' || kind == '[') {
                returned = report.isStatic ? env->CallStaticObjectMethodA(info.classID, info.methodID, argv)
                                           : env->CallObjectMethodA(instance, info.methodID, argv);
            } else if (kind == 'V') {
                if (report.isStatic) env->CallStaticVoidMethodA(info.classID, info.methodID, argv);
                else env->CallVoidMethodA(instance, info.methodID, argv);
            }
            // No host method the bridge calls returns a primitive.
        }
        // A failing host method must not leave an exception pending in the
        // engine's thread: the next JNI call would abort.
        const bool threw = env->ExceptionCheck();
        if (threw) env->ExceptionClear();
        for (jvalue& v : values) {
            if (v.l) env->DeleteLocalRef(v.l);
        }
        if (returned && (threw || !result)) {
            env->DeleteLocalRef(returned);
            returned = nullptr;
        }
        if (result) *result = returned;
        engine::JavaLookup::releaseMethodInfo(info);
    }
};

// Installed while the program loads, before any game code runs; it lives
// for the whole process, as the application object does.
const bool g_installed = [] {
    static JniHostServices services;
    setHostServices(&services);
    return true;
}();

}  // namespace

}  // namespace numberzoo
