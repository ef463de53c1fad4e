// Folders the tests run the program in. Each test process keeps them all
// under one folder of its own in /tmp, which goes when the process ends:
// thousands of runs a tools/test would otherwise fill /tmp on every machine
// that runs it. Where a test failed the folder is kept and named on stderr,
// to be looked into; NZ_KEEP_TEST_FOLDERS=1 keeps it whatever happened.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace numberzoo::testing {

class ScratchRoot {
public:
    static const std::string& path() {
        static ScratchRoot root;
        return root.path_;
    }
    ~ScratchRoot() {
        // A forked child that returns through exit() must not take the
        // parent's folders with it.
        if (path_.empty() || ::getpid() != owner_) return;
        const char* keep = std::getenv("NZ_KEEP_TEST_FOLDERS");
        const ::testing::UnitTest* tests = ::testing::UnitTest::GetInstance();
        if ((keep && *keep && std::string(keep) != "0") || (tests && tests->Failed())) {
            std::fprintf(stderr, "the runs' folders are kept in %s\n", path_.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    ScratchRoot() : owner_(::getpid()) {
        char pattern[] = "/tmp/numberzoo-tests-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        path_ = pattern;
        // Passable to the user some runs drop to; each run's folder keeps its own mode.
        ::chmod(pattern, 0711);
    }
    std::string path_;
    pid_t owner_;
};

// A new empty folder named `prefix`-XXXXXX; under /tmp itself where the
// process's own folder could not be made.
inline std::string scratchFolder(const std::string& prefix) {
    const std::string& root = ScratchRoot::path();
    std::string pattern = (root.empty() ? std::string("/tmp") : root) + "/" + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace numberzoo::testing
