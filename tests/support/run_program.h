// Runs the real numberzoo program headless with a script, in a temporary
// folder, and hands back its exit status, dumps and logs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace numberzoo::testing {

struct ProgramRun {
    int status = -1;
    std::string dir;
    std::string stderrText;
    std::string log;
    std::vector<nlohmann::json> audio;  // one object per audio call
    std::vector<nlohmann::json> host;   // one object per host attempt
    std::string audioText, hostText;

    nlohmann::json dump(const std::string& name) const {
        std::ifstream in(dir + "/" + name);
        nlohmann::json j;
        if (in) in >> j;
        return j;
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<nlohmann::json> readJsonLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
}

// `script` is written to script.txt in a fresh folder; dumps and screenshots
// named in it are relative to that folder (the program runs there).
// `environment` goes before the command, e.g. "SDL_RENDER_DRIVER=software".
inline ProgramRun runProgram(const std::string& script, const std::vector<std::string>& extraArgs = {},
                             const std::string& environment = "") {
    ProgramRun run;
    run.dir = scratchFolder("numberzoo-run");
    {
        std::ofstream out(run.dir + "/script.txt");
        out << script;
    }
    // In a sanitizer build the graphics driver's own blocks, from modules it
    // unloads before exit, cannot be told from ours: the program's leak check
    // is left to the in-process tests, which keep the drivers loaded.
    std::string cmd = "cd '" + run.dir + "' && ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen " + environment + " '" NZ_NUMBERZOO_EXE "' --headless --script script.txt"
                      " --log log.txt --audio-log audio.jsonl --host-log host.jsonl";
    bool hasStore = false;
    for (const std::string& a : extraArgs) {
        cmd += " '" + a + "'";
        if (a == "--store") hasStore = true;
    }
    if (!hasStore) cmd += " --store store.sqlite";
    cmd += " 2> stderr.txt";
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.stderrText = readAll(run.dir + "/stderr.txt");
    run.log = readAll(run.dir + "/log.txt");
    run.audioText = readAll(run.dir + "/audio.jsonl");
    run.hostText = readAll(run.dir + "/host.jsonl");
    run.audio = readJsonLines(run.audioText);
    run.host = readJsonLines(run.hostText);
    return run;
}

}  // namespace numberzoo::testing
