#include "bridge/host_call.h"

#include "engine/platform/java/java_lookup.h"

namespace numberzoo {

namespace {

HostCallObserver& observer() {
    static HostCallObserver value;
    return value;
}

// The return type's first character in a JNI signature: 'V', 'L', ...
char returnKind(const char* signature) {
    const char* close = signature;
    while (*close && *close != ')') ++close;
    return *close ? close[1] : '\0';
}

}  // namespace

void setHostCallObserver(HostCallObserver value) { observer() = std::move(value); }

bool callHost(const char* classPath, const char* method, const char* signature, const std::vector<std::string>& args,
              jobject instance, jobject* result) {
    if (result) *result = nullptr;
    HostCall call;
    call.classPath = classPath;
    call.method = method;
    call.signature = signature;
    call.args = args;
    call.isStatic = instance == nullptr;

    engine::JavaMethodInfo info;
    call.found = call.isStatic ? engine::JavaLookup::getStaticMethodInfo(info, classPath, method, signature)
                               : engine::JavaLookup::getMethodInfo(info, classPath, method, signature);
    if (observer()) observer()(call);
    if (!call.found) return false;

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
        const char kind = returnKind(signature);
        if (kind == 'L' || kind == '[') {
            returned = call.isStatic ? env->CallStaticObjectMethodA(info.classID, info.methodID, argv)
                                     : env->CallObjectMethodA(instance, info.methodID, argv);
        } else if (kind == 'V') {
            if (call.isStatic) env->CallStaticVoidMethodA(info.classID, info.methodID, argv);
            else env->CallVoidMethodA(instance, info.methodID, argv);
        } else {
            // No host method the bridge calls returns a primitive.
            ready = false;
        }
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
    return ready && !threw;
}

}  // namespace numberzoo
