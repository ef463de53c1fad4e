// Sanitizer settings for a process that hosts a JVM; read only by a build
// with the sanitizers. The JVM keeps its own SEGV handler (it uses faults
// for safepoints and null checks), and the allocations it never frees before
// the process exits (compiler threads, class data, the jar reader) are not
// ours. The bridge's own handling of Java strings is checked by
// EntryPointTest.ScaleMyViewReleasesTheCharactersItTakes.
extern "C" {

const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
// Only our code is checked: the JVM orders its own C library calls by means
// the sanitizer cannot see.
const char* __tsan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:ignore_noninstrumented_modules=1";
}

const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libzip.so\nleak:libz.so\n"; }

}
