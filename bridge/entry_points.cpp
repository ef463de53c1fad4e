#include "bridge/entry_points.h"

#include "engine/core/engine.h"

// A Java host calls from whichever of its threads it likes (a phone's UI
// thread) while the game plays on its own: what an entry point does touches
// the scene, the actions and the store, so it is handed to the game's thread
// and done there in order. With no game running (before one, or after it
// ended) a call changes the globals alone, quietly.
using engine::Engine;

extern "C" {

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_ScaleMyView(JNIEnv* env, jclass, jstring text) {
    int n = 0;
    // No characters (a null string, or out of memory in the VM with an
    // exception pending for the caller) read as no digits.
    if (const char* chars = env && text ? env->GetStringUTFChars(text, nullptr) : nullptr) {
        // Read here, on the caller's thread: only the number travels.
        n = numberzoo::parseHostNumber(chars);
        env->ReleaseStringUTFChars(text, chars);
    }
    Engine::runOnEngineThread([n] { numberzoo::hostScaleMyViewNumber(n); },
                              [n] { numberzoo::hostScaleMyViewWithoutGame(n); });
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(JNIEnv*, jclass) {
    Engine::runOnEngineThread(numberzoo::hostIsAdColonyAdAvailable);
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(JNIEnv*, jclass) {
    Engine::runOnEngineThread(numberzoo::hostAdColonyVideoShown);
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_saveShareCallback(JNIEnv*, jclass) {
    Engine::runOnEngineThread(numberzoo::hostSaveShareCallback);
}

}  // extern "C"
