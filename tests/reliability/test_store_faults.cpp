// The settings store through crashes and damage, on the real program.
//
// Killed: the program plays a script whose every step flushes a new value
// (the game's own ScaleMyView write and another writer's `store set`), and is
// killed with SIGKILL at a random moment. Just before the kill the test reads
// the file through a connection of its own: whatever that reader saw was
// committed, so it must still be there afterwards, on a file that passes
// SQLite's integrity check and that the next launch opens as it is.
//
// Damaged: garbage, truncated, read-only, a folder in its place. The game
// starts and plays every screen; an unusable store keeps the run's values in
// memory and says so in one log line.
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "program.h"

namespace numberzoo::testing {
namespace {

using nlohmann::json;

const std::vector<std::string> kLaunchKeys = {"SpineIndex", "IsAppOpenFirsTime_Spine", "SpineResetData",
                                              "AdScaleRatio", "Scale_Ratio", "Ad_Gravity_Bottom"};

bool listedIn(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

struct Seen {
    bool opened = false;
    long tick = -1;                       // the other writer's counter
    double scaleRatio = -1;               // the game's own last write
    std::vector<std::string> launchKeys;  // those present
    std::string integrity;
};

// Reads the store as a separate process would; `check` also runs the full
// integrity check (after the kill, with nobody writing).
Seen readStore(const std::string& path, bool check) {
    Seen s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return s;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    // One snapshot: every value below comes from the same commit.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
        s.opened = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (listedIn(kLaunchKeys, key)) s.launchKeys.push_back(key);
            if (key == "Tick") s.tick = sqlite3_column_int64(st, 1);
            if (key == "Scale_Ratio") s.scaleRatio = sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (check && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return s;
}

// Run `round` writes Tick = round * 1000 + k and ScaleMyView k, k = 1..60.
std::string flushingScript(int round) {
    std::string s = "wait 0.1\n";
    for (int k = 1; k <= 60; ++k) {
        s += "host ScaleMyView " + std::to_string(k) + "\n";
        s += "store set Tick int " + std::to_string(round * 1000 + k) + "\n";
        s += "wait 0.03\n";
    }
    return s;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST(StoreKilled, EveryValueSeenBeforeTheKillSurvivesIt) {
    const std::string dir = makeRunDir();
    const std::string store = dir + "/store.sqlite";
    // The store is what this is about: the compositor draws the frames at a tenth of OpenGL's CPU.
    const std::vector<std::string> args = {"--store", store, "--renderer", "software"};

    // Undisturbed rounds size the window the kills fall in: the shortest of
    // three, as one round alone may have run slow (a first start with cold
    // caches, a busy machine) and left later kills landing after the end.
    double runSeconds = 0;
    for (int undisturbed = 0; undisturbed < 3; ++undisturbed) {
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(playIn(dir, flushingScript(0), args), 0) << readAll(dir + "/stderr.txt");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        runSeconds = undisturbed == 0 ? took : std::min(runSeconds, took);
    }

    std::mt19937 rng(12);
    const int kKills = 30;
    int killedWhileWriting = 0;
    for (int round = 1; round <= kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeFile(dir + "/script.txt", flushingScript(round));
        const pid_t pid = startProgram(dir, args);
        std::this_thread::sleep_for(std::chrono::duration<double>(runSeconds * (rng() % 1000) / 1000.0));
        const Seen before = readStore(store, false);
        ::kill(pid, SIGKILL);
        const int status = waitProgram(pid);
        if (status == 128 + SIGKILL) ++killedWhileWriting;

        const Seen after = readStore(store, true);
        ASSERT_TRUE(after.opened);
        EXPECT_EQ(after.integrity, "ok");
        EXPECT_GE(after.tick, before.tick);
        for (const std::string& key : before.launchKeys) EXPECT_TRUE(listedIn(after.launchKeys, key)) << key;
        // The game's ratio is 1 at launch and (k + 1) / 100 after ScaleMyView k.
        if (after.scaleRatio >= 0 && after.scaleRatio != 1.0) {
            const double k = after.scaleRatio * 100.0 - 1.0;
            EXPECT_NEAR(k, std::round(k), 1e-3);
            EXPECT_GE(std::round(k), 1);
            EXPECT_LE(std::round(k), 60);
        }
    }
    EXPECT_GT(killedWhileWriting, kKills / 2) << "most kills must land while the program runs";

    // The next launch takes the file as it is and plays.
    writeFile(dir + "/script.txt", "wait 1\ndump after.json\n");
    ASSERT_EQ(waitProgram(startProgram(dir, args)), 0);
    const json after = readDump(dir + "/after.json");
    for (const std::string& key : kLaunchKeys) EXPECT_TRUE(after["store"].contains(key)) << key;
    EXPECT_TRUE(after["store"].contains("Tick"));
    for (const std::string& name : filesIn(dir)) EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    EXPECT_EQ(readAll(dir + "/log.txt").find("store:"), std::string::npos) << readAll(dir + "/log.txt");
}

struct Damage {
    const char* name;
    bool unusable;  // the run keeps its settings in memory
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StoreDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(StoreDamaged, TheGameStartsAndPlaysEveryScreen) {
    const Damage& d = GetParam();
    const std::string dir = makeRunDir();
    const std::string store = dir + "/store.sqlite";
    const std::string name = d.name;
    int asUser = -1;
    std::string exe = NZ_NUMBERZOO_EXE;
    std::vector<std::string> extra;
    // A store with settings in it to damage.
    ASSERT_EQ(playIn(dir, "wait 0.1\nstore set Kept int 7\n", {"--store", store}), 0);
    const std::string good = readAll(store);
    ASSERT_GT(good.size(), 1000u);
    if (name == "garbage") {
        std::mt19937 rng(3);
        std::string bytes(good.size(), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        writeFile(store, bytes);
        ::unlink((store + "-wal").c_str());
    } else if (name == "truncated") {
        ASSERT_EQ(::truncate(store.c_str(), static_cast<off_t>(good.size() / 2)), 0);
        ::unlink((store + "-wal").c_str());
    } else if (name == "read_only") {
        // The root user writes through any file mode: run as nobody then.
        ::chmod(store.c_str(), 0444);
        if (::geteuid() == 0) {
            asUser = 65534;
            ::chmod(dir.c_str(), 0777);
            for (const char* f : {"/store.sqlite-wal", "/store.sqlite-shm", "/log.txt"}) ::unlink((dir + f).c_str());
            // The build and source trees may be closed to other users: nobody
            // plays a copy of the program and its pictures and sounds.
            namespace fs = std::filesystem;
            fs::copy_file(NZ_NUMBERZOO_EXE, dir + "/numberzoo");
            fs::copy(NZ_ASSET_DIR, dir + "/assets", fs::copy_options::recursive);
            for (const auto& entry : fs::recursive_directory_iterator(dir + "/assets")) {
                fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
            }
            fs::permissions(dir + "/assets", fs::perms(0755));
            fs::permissions(dir + "/numberzoo", fs::perms(0755));
            exe = dir + "/numberzoo";
            extra = {"--assets", dir + "/assets"};
        }
    } else if (name == "folder") {
        for (const char* f : {"/store.sqlite", "/store.sqlite-wal", "/store.sqlite-shm"}) ::unlink((dir + f).c_str());
        ASSERT_EQ(::mkdir(store.c_str(), 0755), 0);
    }
    const std::string before = readAll(store);

    std::vector<std::string> args = {"--store", store, "--renderer", "software"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(playIn(dir, kEveryScreenScript, args, asUser, exe), 0) << readAll(dir + "/stderr.txt");
    for (size_t i = 0; i < kEveryScreenDumps.size(); ++i) {
        const json dump = readDump(dir + "/" + kEveryScreenDumps[i]);
        EXPECT_EQ(dump.value("scene", ""), kEveryScreenClasses[i]);
        for (const std::string& key : kLaunchKeys) EXPECT_TRUE(dump["store"].contains(key)) << key;
    }
    const std::string log = readAll(dir + "/log.txt");
    size_t inMemory = 0;
    for (size_t at = log.find("keeping settings in memory"); at != std::string::npos;
         at = log.find("keeping settings in memory", at + 1))
        ++inMemory;
    EXPECT_EQ(inMemory, d.unusable ? 1u : 0u) << log;
    if (name == "read_only") {
        EXPECT_EQ(readAll(store), before) << "a read-only store is left as it was";
        // What could be read is kept for the run.
        EXPECT_EQ(readDump(dir + "/menu.json")["store"]["Kept"]["value"], 7);
    }
    if (name == "garbage") {
        EXPECT_NE(log.find("not a readable database"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDamaged,
                         ::testing::Values(Damage{"garbage", false}, Damage{"truncated", false},
                                           Damage{"read_only", true}, Damage{"folder", true}),
                         [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// Another process holds the store's write lock for as long as the run
// lasts: the game starts, the store waits its few seconds and goes on in
// memory, and SIGTERM sent meanwhile ends the run as it always does.
TEST(StoreLocked, ARunStartedUnderAnotherProcesssLockPlaysAndEndsOnSigterm) {
    const std::string dir = makeRunDir();
    const std::string store = dir + "/store.sqlite";
    ASSERT_EQ(playIn(dir, "wait 0.1\nstore set Kept int 7\n", {"--store", store}), 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    writeFile(dir + "/script.txt", "wait 0.5\ndump menu.json\nwait 600\n");
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = startProgram(dir, {"--store", store});
    while (readDump(dir + "/menu.json").is_null() &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A store that waited for the lock would never let the menu come.
    const bool menuCame = !readDump(dir + "/menu.json").is_null();
    ::kill(pid, SIGTERM);
    if (!menuCame) {
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);  // lets a waiting store see the signal
        ::kill(pid, SIGKILL);
    }
    EXPECT_EQ(waitProgram(pid), 0);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(menuCame) << readAll(dir + "/log.txt");

    EXPECT_EQ(readDump(dir + "/menu.json")["store"]["Kept"]["value"], 7) << "what was stored is read";
    const std::string log = readAll(dir + "/log.txt");
    EXPECT_EQ(log.find("keeping settings in memory"), log.rfind("keeping settings in memory")) << log;
    EXPECT_NE(log.find("keeping settings in memory"), std::string::npos) << log;
    EXPECT_NE(log.find("ended by signal"), std::string::npos) << log;
    EXPECT_EQ(readStore(store, true).integrity, "ok");
}

// Opening a FIFO would wait for a writer: the run stops before anything is
// opened, its log file untouched.
TEST(StorePath, AFifoIsRefusedBeforeAnythingIsOpened) {
    const std::string dir = makeRunDir();
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
    writeFile(dir + "/log.txt", "an earlier run's log");
    writeFile(dir + "/script.txt", "wait 1\n");
    const pid_t pid = startProgram(dir, {"--store", dir + "/fifo"});
    int raw = 0;
    for (int i = 0; i < 600 && ::waitpid(pid, &raw, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::kill(pid, 0) == 0 && ::waitpid(pid, &raw, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        FAIL() << "the run waited on the FIFO";
    }
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(readAll(dir + "/stderr.txt").find("--store"), std::string::npos) << readAll(dir + "/stderr.txt");
    EXPECT_EQ(readAll(dir + "/log.txt"), "an earlier run's log");
}

}  // namespace
}  // namespace numberzoo::testing
