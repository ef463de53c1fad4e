// Starts the real numberzoo program headless in a folder of its own, without
// a shell, so that a test can kill it, run it as another user, or run many at
// once; and what every reliability run plays: the menu, each activity, back.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace numberzoo::testing {

// Menu -> Learn Numbers -> menu -> Number matching -> menu -> Find the
// number -> menu, a dump on each screen.
inline const char* kEveryScreenScript =
    "wait 1\n"
    "tap 900 660\n"
    "wait 2\n"
    "dump learn.json\n"
    "tap 960 710\n"  // music off and on
    "wait 0.6\n"
    "tap 960 710\n"
    "wait 0.6\n"
    "tap 512 150\n"  // play, and pause while the lock of the next number is off
    "wait 1.8\n"
    "tap 512 150\n"
    "wait 0.5\n"
    "tap 70 710\n"
    "wait 1.5\n"
    "tap 900 500\n"
    "wait 2\n"
    "dump matching.json\n"
    "tap 70 710\n"
    "wait 1.5\n"
    "tap 900 340\n"
    "wait 2\n"
    "dump find.json\n"
    "tap 70 710\n"
    "wait 1.5\n"
    "dump menu.json\n";

inline const std::vector<std::string> kEveryScreenDumps = {"learn.json", "matching.json", "find.json", "menu.json"};
inline const std::vector<std::string> kEveryScreenClasses = {"LearnNumbers", "LearnJigsawNumber", "LearnJigsawPuzzle",
                                                             "MainScreen"};

inline std::string makeRunDir() { return scratchFolder("numberzoo-reliability"); }

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Starts `numberzoo --headless --script script.txt --log log.txt ARGS` in
// `dir`; `asUser` >= 0 drops to that user and group first.
inline pid_t startProgram(const std::string& dir, const std::vector<std::string>& args, int asUser = -1,
                          const std::string& exe = NZ_NUMBERZOO_EXE) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err >= 0) ::dup2(err, 2);
    if (asUser >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(asUser) != 0 || ::setuid(asUser) != 0)) ::_exit(125);
    std::vector<std::string> all = {exe, "--headless", "--script", "script.txt", "--log", "log.txt"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A killed run's leak report would only be noise; the kill is the point.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("LP_NUM_THREADS", "2", 0);  // many runs side by side share the cores
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Exit status, or 128 + signal.
inline int waitProgram(pid_t pid) {
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Plays `script` to its end in `dir` and waits for it.
inline int playIn(const std::string& dir, const std::string& script, const std::vector<std::string>& args,
                  int asUser = -1, const std::string& exe = NZ_NUMBERZOO_EXE) {
    writeFile(dir + "/script.txt", script);
    return waitProgram(startProgram(dir, args, asUser, exe));
}

inline nlohmann::json readDump(const std::string& path) {
    std::ifstream in(path);
    nlohmann::json j;
    if (in) in >> j;
    return j;
}

}  // namespace numberzoo::testing
