// Java method lookup over JNI.
//
// Platform: any JVM reached through the invocation interface (the Android
// runtime, or OpenJDK on the desktop host and in tests). Without a VM every
// lookup fails and callers do nothing.
#include "engine/platform/jni/java_lookup.h"

#include <pthread.h>

#include <mutex>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

// Finds Java classes and methods for native callers and converts strings between UTF-8 and the
// UTF-16 that JNI takes. Both kinds of lookup go through one path: get this thread's environment,
// find the class, find the method, then report the outcome to the observer. The VM, the saved
// class loader and the observer are globals with no lock here, so they need to be set before other
// threads start looking things up.
JavaVM* g_vm = nullptr;
jobject g_classLoader = nullptr;  // global reference
jmethodID g_loadClass = nullptr;
JavaLookup::Observer g_observer;

pthread_key_t g_detachKey;
pthread_once_t g_detachOnce = PTHREAD_ONCE_INIT;

// Threads that we attached are detached when they end, or the VM would wait
// for them forever on shutdown.
void detachThread(void*) {
    if (g_vm) g_vm->DetachCurrentThread();
}

// pthread runs a key's destructor only on threads whose value for it is not null, which is why
// getEnv() stores the environment under the key.
void makeDetachKey() { pthread_key_create(&g_detachKey, detachThread); }

// Returns whether an exception was pending. It has to be cleared before going on, because most JNI
// calls are not allowed while one is pending.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Keeps the loader that loaded the anchor class, for findClass() to fall back on. If any step
// fails, both globals stay null and only plain FindClass is used.
void saveClassLoader(JNIEnv* env, const char* anchorClass) {
    jclass anchor = env->FindClass(anchorClass);
    if (clearException(env) || !anchor) return;
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID getLoader =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    jobject loader = getLoader ? env->CallObjectMethod(anchor, getLoader) : nullptr;
    if (!clearException(env) && loader && loadClass) {
        // The local reference ends with this call or thread, so a global one is kept. The loader
        // and its method ID are set together, so findClass() need test only the loader.
        g_classLoader = env->NewGlobalRef(loader);
        g_loadClass = loadClass;
    }
    for (jobject ref : {static_cast<jobject>(anchor), static_cast<jobject>(classClass),
                        static_cast<jobject>(loaderClass), loader})
        if (ref) env->DeleteLocalRef(ref);
}

// On a thread attached from native code FindClass searches the system loader, which doesn't know
// the application's classes; the saved loader does. Returns a local reference, or null with no
// exception left pending.
jclass findClass(JNIEnv* env, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    if (!clearException(env) && cls) return cls;
    if (!g_classLoader) return nullptr;
    std::string dotted(classPath);
    // loadClass takes dotted names: "java/lang/String" becomes "java.lang.String".
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring name = newJavaString(env, dotted);
    auto found = static_cast<jclass>(env->CallObjectMethod(g_classLoader, g_loadClass, name));
    env->DeleteLocalRef(name);
    if (clearException(env)) return nullptr;
    return found;
}

bool lookup(JavaMethodInfo& info, const char* classPath, const char* method, const char* signature,
            bool isStatic) {
    // The old contents are overwritten, not released, so a caller reusing `info` calls
    // releaseMethodInfo() first. After a failure it stays in this empty state.
    info = JavaMethodInfo();
    JavaCallRecord record;
    record.classPath = classPath ? classPath : "";
    record.method = method ? method : "";
    record.signature = signature ? signature : "";
    record.isStatic = isStatic;

    JNIEnv* env = classPath && method && signature ? JavaLookup::getEnv() : nullptr;
    jclass cls = env ? findClass(env, classPath) : nullptr;
    if (cls) {
        jmethodID id = isStatic ? env->GetStaticMethodID(cls, method, signature)
                                : env->GetMethodID(cls, method, signature);
        if (clearException(env) || !id) {
            env->DeleteLocalRef(cls);
        } else {
            // The class reference now belongs to the caller until releaseMethodInfo(). Both it and
            // the environment are valid only on this thread.
            info.env = env;
            info.classID = cls;
            info.methodID = id;
            record.found = true;
        }
    }
    // Runs for failed lookups too, including those with a null argument or no VM.
    if (g_observer) g_observer(record);
    return record.found;
}

// The lead byte tells the length and each further byte carries six bits: U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One code point from s[i..]; advances i. Overlong forms, surrogates and
// stray bytes give U+FFFD and consume one byte.
uint32_t decodeUtf8(const std::string& s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t cp, minimum;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence would run past the end of the string. With one byte left and `extra` 1, 1 <= 1
    // rejects it before s[i + 1] is read.
    if (s.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // `minimum` catches overlong forms: C0 80 decodes to 0, below 0x80. Only the C0 is consumed,
    // so the stray 80 then gives a second U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

}  // namespace

void JavaLookup::setJavaVM(JavaVM* vm, const char* loaderAnchorClass) {
    // Setting the same VM again changes nothing, even with another anchor class.
    if (vm == g_vm) return;
    // This must come before g_vm changes: getEnv() reads g_vm, and the reference belongs to the
    // old VM.
    if (g_classLoader && g_vm) {
        if (JNIEnv* env = getEnv()) env->DeleteGlobalRef(g_classLoader);
    }
    g_classLoader = nullptr;
    g_loadClass = nullptr;
    g_vm = vm;
    if (!loaderAnchorClass) return;
    if (JNIEnv* env = getEnv()) saveClassLoader(env, loaderAnchorClass);
}

JavaVM* JavaLookup::getJavaVM() { return g_vm; }

JNIEnv* JavaLookup::getEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread that was already attached returns here without the key being set, so it isn't
    // detached by us when it ends.
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        log(LogLevel::Warning, "java: cannot get the JNI environment (error %d)", static_cast<int>(rc));
        return nullptr;
    }
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log(LogLevel::Warning, "java: cannot attach this thread to the Java VM");
        return nullptr;
    }
    pthread_once(&g_detachOnce, makeDetachKey);
    pthread_setspecific(g_detachKey, env);
    return env;
}

bool JavaLookup::getStaticMethodInfo(JavaMethodInfo& info, const char* classPath, const char* method,
                                     const char* signature) {
    return lookup(info, classPath, method, signature, true);
}

bool JavaLookup::getMethodInfo(JavaMethodInfo& info, const char* classPath, const char* method,
                               const char* signature) {
    return lookup(info, classPath, method, signature, false);
}

void JavaLookup::releaseMethodInfo(JavaMethodInfo& info) {
    if (info.env && info.classID) info.env->DeleteLocalRef(info.classID);
    info = JavaMethodInfo();
}

void JavaLookup::setObserver(Observer observer) { g_observer = std::move(observer); }

jstring newJavaString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    std::vector<jchar> units;
    // Enough for any input: four bytes give at most two units, and shorter sequences or bad bytes
    // give one.
    units.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200,
            // give DE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 | (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 | (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    jstring result = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (clearException(env)) return nullptr;  // out of memory in the VM
    return result;
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    // A copy of the characters: nothing is pinned, so nothing can be left
    // unreleased on any path.
    std::vector<jchar> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(text, 0, length, units.data());
    if (clearException(env)) return std::string();
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The inner ++i consumes the low half as well. D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone half of a pair
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace engine
