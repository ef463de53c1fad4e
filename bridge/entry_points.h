// The Java host's four native calls, exported under the JNI naming rule for
// the host bridge class (bridge/host_classes.h). Each may be called from any
// thread: it reads its arguments there and hands the plain function of
// host_entry.h to the game's thread.
#pragma once

#include <jni.h>

#include "bridge/host_entry.h"

extern "C" {
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_ScaleMyView(JNIEnv* env, jclass cls, jstring text);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_saveShareCallback(JNIEnv* env, jclass cls);
}
