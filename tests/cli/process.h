// Starts the real program with an argument list and extra environment, with
// no shell in between, and hands back its status and what it printed. A run
// that outlives its time limit is killed, so an option that should have been
// refused but started the game fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/scratch_folder.h"

namespace numberzoo::testing {

struct Finished {
    int status = -1;  // exit status, 128 + signal, or -1 when killed for taking too long
    std::string out, err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string makeTempDir() { return numberzoo::testing::scratchFolder("numberzoo-cli"); }

inline bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// `env` entries ("NAME=value") are set, "NAME=" entries are removed. The
// child runs in `cwd` and, after `termAfter` seconds (when > 0), gets
// `termSignal`.
inline Finished runWith(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        const std::string& cwd = "/tmp", double termAfter = 0, double limit = 60,
                        int termSignal = SIGTERM) {
    const std::string dir = makeTempDir();
    const std::string outPath = dir + "/out", errPath = dir + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In a sanitizer build the graphics driver's blocks, from modules it
        // unloads before exit, cannot be told from ours: leak checks belong to
        // the in-process tests, which keep the drivers loaded.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan && *asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0").c_str(), 1);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(NZ_NUMBERZOO_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Finished f;
    const auto start = std::chrono::steady_clock::now();
    bool termed = false;
    int raw = 0;
    for (;;) {
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (termAfter > 0 && !termed && elapsed >= termAfter) {
            ::kill(pid, termSignal);
            termed = true;
        }
        if (elapsed >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    f.out = readFile(outPath);
    f.err = readFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    ::rmdir(dir.c_str());
    return f;
}

}  // namespace numberzoo::testing
