// What the Java host's four native calls do, as plain functions: the JNI
// exports read their arguments and come here, and the desktop launcher and
// scripted runs call them without a Java VM.
#pragma once

#include <jni.h>

namespace numberzoo {

// Leading blanks and a sign, then digits up to the first other character;
// no digits (or no text at all) gives 0, and a number beyond int saturates.
int parseHostNumber(const char* textOrNull);

void hostScaleMyView(const char* textOrNull);
void hostIsAdColonyAdAvailable();
void hostAdColonyVideoShown();
void hostSaveShareCallback();

}  // namespace numberzoo

// The exports, named after the host bridge class (bridge/host_classes.h).
extern "C" {
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_ScaleMyView(JNIEnv* env, jclass cls, jstring text);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_isAdColonyAdAvailable(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_AdColonyVideoShown(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL Java_org_numberzoo_host_HostJniBridge_saveShareCallback(JNIEnv* env, jclass cls);
}
