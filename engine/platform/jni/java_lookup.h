// Java method lookup over JNI.
//
// The engine may be given a Java VM (by the shared library's load hook, or by
// a host that created one). A lookup finds a static or instance method by
// class path ("org/numberzoo/host/HostActivity"), name and JNI signature, and
// hands back the class, the method and the calling thread's JNI environment.
// Without a VM, or when the class or method is missing, it fails quietly and
// leaves no Java exception pending; the caller then does nothing.
#pragma once

#include <jni.h>

#include <functional>
#include <string>

namespace engine {

struct JavaMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;   // a local reference: release with releaseMethodInfo
    jmethodID methodID = nullptr;
};

struct JavaCallRecord {
    std::string classPath;
    std::string method;
    std::string signature;
    bool isStatic = true;
    bool found = false;
};

class JavaLookup {
public:
    // `loaderAnchorClass`: a host class whose class loader knows the host's
    // classes. FindClass on a thread the native side started uses the
    // system loader, which on a phone does not know the app's classes; the
    // anchor's loader, kept here, serves every later lookup. Without one
    // only FindClass is asked.
    static void setJavaVM(JavaVM* vm, const char* loaderAnchorClass = nullptr);
    static JavaVM* getJavaVM();
    // The JNI environment of the calling thread, attaching it if needed;
    // nullptr without a VM.
    static JNIEnv* getEnv();

    static bool getStaticMethodInfo(JavaMethodInfo& info, const char* classPath, const char* method,
                                    const char* signature);
    static bool getMethodInfo(JavaMethodInfo& info, const char* classPath, const char* method,
                              const char* signature);
    // Deletes the local class reference held by `info`.
    static void releaseMethodInfo(JavaMethodInfo& info);

    // Sees every lookup with its outcome (the scripted-run host log).
    using Observer = std::function<void(const JavaCallRecord&)>;
    static void setObserver(Observer observer);
};

// Java strings from and to UTF-8. NewStringUTF wants modified UTF-8, which
// differs for NUL and for characters beyond the BMP (emoji), so arbitrary text
// goes through UTF-16. Invalid UTF-8 becomes U+FFFD. Both are null-safe:
// nullptr without an environment, "" for a null jstring.
jstring newJavaString(JNIEnv* env, const std::string& text);
std::string fromJavaString(JNIEnv* env, jstring text);

}  // namespace engine
