#include "bridge/entry_points.h"

#include <string>

extern "C" {

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_ScaleMyView(JNIEnv* env, jclass, jstring text) {
    if (!env || !text) {
        numberzoo::hostScaleMyView(nullptr);
        return;
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        // Out of memory in the VM: an exception is pending for the caller.
        numberzoo::hostScaleMyView(nullptr);
        return;
    }
    const std::string copy(chars);
    // Released before any game code runs, so no path can skip it.
    env->ReleaseStringUTFChars(text, chars);
    numberzoo::hostScaleMyView(copy.c_str());
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(JNIEnv*, jclass) {
    numberzoo::hostIsAdColonyAdAvailable();
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(JNIEnv*, jclass) {
    numberzoo::hostAdColonyVideoShown();
}

JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_saveShareCallback(JNIEnv*, jclass) {
    numberzoo::hostSaveShareCallback();
}

}  // extern "C"
