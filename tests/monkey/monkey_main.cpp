// numberzoo_monkey --events N --seed S [--store PATH] [--render-every N] [--software]:
// one long monkey stream over the real game; prints its figures and exits 1
// when an invariant broke.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/desktop/desktop_monkey.h"
#include "keep_drivers.h"

int main(int argc, char** argv) {
    // Comes before runMonkey, so the hidden window is already up when the first launch opens the
    // platform.
    numberzoo::monkey::keepGraphicsDriversLoaded();
    numberzoo::MonkeyConfig config;
    config.events = 1000000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch: a lone "--seed" ends in
        // the usage message and exit code 2.
        const bool more = i + 1 < argc;
        if (a == "--events" && more) {
            // ++i steps over the value, so the loop does not read it as an option; text that does
            // not start with a number gives 0.
            config.events = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--seed" && more) {
            config.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--store" && more) {
            config.storePath = argv[++i];
        } else if (a == "--render-every" && more) {
            config.renderEvery = std::atoi(argv[++i]);
        } else if (a == "--software") {
            config.softwareRenderer = true;
        } else {
            std::fprintf(stderr, "usage: numberzoo_monkey [--events N] [--seed S] [--store PATH] [--render-every N] [--software]\n");
            return 2;
        }
    }
    config.progressEvery = 100000;
    // Progress goes to stderr, apart from the report on stdout.
    config.progress = [](long n) {
        std::fprintf(stderr, "%ld events\n", n);
    };
    const numberzoo::MonkeyReport report = numberzoo::runMonkey(config);
    std::fputs(numberzoo::describe(report).c_str(), stdout);
    return report.failures.empty() ? 0 : 1;
}
