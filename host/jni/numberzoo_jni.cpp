// The shared library a Java host loads: its load hook is the game's start
// hook, and the host's Main starts the game through runGame. The Java
// bridge is linked in whole, so its native entry points are exported here.
#include <jni.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "bridge/host_classes.h"
#include "engine/platform/jni/java_lookup.h"
#include "host/desktop/desktop_run.h"

namespace {

// One game at a time in a process: the engine and the globals are one each.
std::atomic<bool> g_gameRuns{false};

// The status a refused runGame returns, as for a game that cannot start.
constexpr jint kGameAlreadyRuns = 1;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Runs on the thread loading the library, whose class loader knows the
    // host's classes: the lookup keeps that loader for every later thread.
    engine::JavaLookup::setJavaVM(vm, numberzoo::host::kJniBridge);
    numberzoo::numberzooStartHook();
    return JNI_VERSION_1_8;
}

JNIEXPORT jint JNICALL Java_org_numberzoo_host_HostJniBridge_runGame(JNIEnv* env, jclass, jobjectArray args) {
    if (g_gameRuns.exchange(true)) {
        // Straight to the console: the engine's log belongs to the running game.
        std::fputs("numberzoo: a game already runs in this process\n", stderr);
        return kGameAlreadyRuns;
    }
    struct Ended {
        ~Ended() { g_gameRuns = false; }
    } ended;
    std::vector<std::string> words{"numberzoo"};
    const jsize count = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto word = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        words.push_back(engine::fromJavaString(env, word));
        if (word) env->DeleteLocalRef(word);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return numberzoo::runNumberZoo(static_cast<int>(words.size()), argv.data());
}

}  // extern "C"
