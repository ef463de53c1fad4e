// The key-value store: the memory store and the SQLite store behind the same
// interface, then what only a file can show (other connections, damaged and
// unusable files, a writer killed in the middle).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "log_capture.h"
#include "engine/core/store.h"
#include "engine/platform/store/sqlite_store.h"

using engine::KeyValueStore;
using engine::StoreEntry;

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/nz-store-XXXXXX";
    const char* dir = mkdtemp(pattern);
    EXPECT_NE(dir, nullptr);
    chmod(pattern, 0755);  // the read-only test reads it as another user
    return dir ? dir : "/tmp";
}

void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}


class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override { removeTree(dir_); }
    std::string path(const std::string& name = "settings.sqlite") const { return dir_ + "/" + name; }
    std::string dir_;
};

// --- what every store does ---------------------------------------------------

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<KeyValueStore>(const std::string& dir)> open;
};

void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class EveryStore : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        store_ = GetParam().open(dir_);
        ASSERT_TRUE(store_);
    }
    void TearDown() override {
        store_.reset();
        removeTree(dir_);
    }
    std::string dir_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_P(EveryStore, AbsentKeysReadAsZeroFalseAndEmpty) {
    EXPECT_EQ(store_->getInteger("nothing"), 0);
    EXPECT_EQ(store_->getFloat("nothing"), 0.f);
    EXPECT_FALSE(store_->getBool("nothing"));
    EXPECT_EQ(store_->getString("nothing"), "");
    EXPECT_TRUE(store_->entries().empty());
}

TEST_P(EveryStore, EachTypeComesBackAsWritten) {
    const std::string awkward("zoo \xF0\x9F\xA6\x81 \0 tail", 14);  // emoji and an embedded NUL
    store_->setInteger("max", INT_MAX);
    store_->setInteger("min", INT_MIN);
    store_->setFloat("ratio", 0.9f);
    store_->setFloat("negative", -1.5e-7f);
    store_->setBool("yes", true);
    store_->setBool("no", false);
    store_->setString("text", awkward);
    store_->setString("empty", "");
    store_->flush();

    EXPECT_EQ(store_->getInteger("max"), INT_MAX);
    EXPECT_EQ(store_->getInteger("min"), INT_MIN);
    EXPECT_EQ(store_->getFloat("ratio"), 0.9f);
    EXPECT_EQ(store_->getFloat("negative"), -1.5e-7f);
    EXPECT_TRUE(store_->getBool("yes"));
    EXPECT_FALSE(store_->getBool("no"));
    EXPECT_EQ(store_->getString("text"), awkward);
    EXPECT_EQ(store_->getString("empty"), "");

    auto entries = store_->entries();
    ASSERT_EQ(entries.size(), 8u);
    std::vector<std::string> described;
    for (const auto& e : entries) described.push_back(e.key + ":" + engine::storeTypeName(e.type));
    EXPECT_EQ(described, (std::vector<std::string>{"empty:string", "max:int", "min:int", "negative:float",
                                                  "no:bool", "ratio:float", "text:string", "yes:bool"}));
}

TEST_P(EveryStore, RewritingAKeyReplacesValueAndType) {
    store_->setInteger("k", 7);
    store_->setString("k", "seven");
    store_->flush();
    auto entries = store_->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, StoreEntry::Type::String);
    EXPECT_EQ(store_->getString("k"), "seven");
}

TEST_P(EveryStore, ReadingAsAnotherTypeConverts) {
    store_->setFloat("f", 2.75f);
    store_->setInteger("i", 3);
    store_->setString("s", "12");
    store_->setBool("b", true);
    EXPECT_EQ(store_->getInteger("f"), 2);
    EXPECT_EQ(store_->getFloat("i"), 3.f);
    EXPECT_EQ(store_->getInteger("s"), 12);
    EXPECT_EQ(store_->getInteger("b"), 1);
    EXPECT_EQ(store_->getString("i"), "3");
    EXPECT_TRUE(store_->getBool("i"));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    ::testing::Values(StoreKind{"memory", [](const std::string&) { return engine::createMemoryStore(); }},
                      StoreKind{"sqlite",
                                [](const std::string& dir) {
                                    return engine::openSqliteStore(dir + "/settings.sqlite");
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& param) { return std::string(param.param.name); });

// --- the SQLite file -----------------------------------------------------------

using SqliteStore = TempDirTest;

TEST_F(SqliteStore, FlushedValuesReachOtherConnectionsUnflushedOnesDoNot) {
    auto writer = engine::openSqliteStore(path());
    auto reader = engine::openSqliteStore(path());
    writer->setInteger("stars", 5);
    EXPECT_EQ(writer->getInteger("stars"), 5) << "a write is visible at once to its own process";
    EXPECT_EQ(reader->getInteger("stars"), 0) << "but not to another before the flush";
    writer->flush();
    EXPECT_EQ(reader->getInteger("stars"), 5);
}

TEST_F(SqliteStore, TwoConnectionsKeepEachOthersFlushedWrites) {
    auto a = engine::openSqliteStore(path());
    auto b = engine::openSqliteStore(path());
    for (int i = 0; i < 20; ++i) {
        a->setInteger("a" + std::to_string(i), i);
        a->flush();
        b->setInteger("b" + std::to_string(i), -i);
        b->flush();
    }
    // Both wrote "shared" last in their own turn: the later flush wins.
    a->setString("shared", "from a");
    a->flush();
    b->setString("shared", "from b");
    b->flush();
    a.reset();
    b.reset();

    auto reopened = engine::openSqliteStore(path());
    EXPECT_EQ(reopened->entries().size(), 41u);
    EXPECT_EQ(reopened->getInteger("a19"), 19);
    EXPECT_EQ(reopened->getInteger("b19"), -19);
    EXPECT_EQ(reopened->getString("shared"), "from b");
}

// Two processes writing at the same time: each waits for the other's write
// lock instead of failing, so neither loses a flushed value.
TEST_F(SqliteStore, TwoProcessesWritingAtOnceLoseNothing) {
    const int kWrites = 200;
    std::vector<pid_t> children;
    for (const char* prefix : {"left", "right"}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WarningCapture warnings;
            auto store = engine::openSqliteStore(path());
            for (int i = 0; i < kWrites; ++i) {
                store->setInteger(std::string(prefix) + std::to_string(i), i);
                store->setInteger(std::string(prefix) + "_count", store->getInteger(std::string(prefix) + "_count") + 1);
                store->flush();
            }
            for (const auto& line : warnings.lines) std::fprintf(stderr, "%s: %s\n", prefix, line.c_str());
            _exit(warnings.lines.empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer fell back to memory";
    }
    auto store = engine::openSqliteStore(path());
    EXPECT_EQ(store->entries().size(), 2u * kWrites + 2);
    EXPECT_EQ(store->getInteger("left_count"), kWrites);
    EXPECT_EQ(store->getInteger("right_count"), kWrites);
}

TEST_F(SqliteStore, ValuesSurviveReopening) {
    {
        auto store = engine::openSqliteStore(path());
        store->setFloat("AdScaleRatio", 1.f);
        store->setBool("Ad_Gravity_Bottom", true);
        store->flush();
    }
    auto store = engine::openSqliteStore(path());
    EXPECT_EQ(store->getFloat("AdScaleRatio"), 1.f);
    EXPECT_TRUE(store->getBool("Ad_Gravity_Bottom"));
}

TEST_F(SqliteStore, ManyFlushesKeepTheJournalBounded) {
    // A statement left unreset pins a read snapshot, the journal can then
    // never be checkpointed and grows with every flush.
    auto store = engine::openSqliteStore(path());
    for (int i = 0; i < 3000; ++i) {
        store->setInteger("counter", i);
        store->getInteger("counter");
        store->entries();
        store->flush();
    }
    struct stat st {};
    ASSERT_EQ(stat(path("settings.sqlite-wal").c_str(), &st), 0);
    EXPECT_LT(st.st_size, 6 * 1024 * 1024);
    EXPECT_EQ(engine::openSqliteStore(path())->getInteger("counter"), 2999) << "and every flush reached the file";
}

TEST_F(SqliteStore, AFileThatIsNotADatabaseIsMovedAsideAndAFreshOneStarted) {
    const std::string garbage = "this is not a database, only the bytes of a child's drawing";
    writeFile(path(), garbage);
    WarningCapture log;
    auto store = engine::openSqliteStore(path());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("corrupt-"), std::string::npos) << log.lines[0];

    std::string aside;
    for (const auto& name : listDir(dir_))
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0) aside = name;
    ASSERT_FALSE(aside.empty());
    // settings.sqlite.corrupt-YYYYMMDD-HHMMSS
    EXPECT_EQ(aside.size(), std::string("settings.sqlite.corrupt-").size() + 15) << aside;
    EXPECT_EQ(readFile(path(aside)), garbage) << "the old file is kept whole";

    store->setInteger("stars", 3);
    store->flush();
    store.reset();
    EXPECT_EQ(engine::openSqliteStore(path())->getInteger("stars"), 3) << "the fresh store is a real file";
}

TEST_F(SqliteStore, ADatabaseWithDamagedPagesIsMovedAside) {
    {
        auto store = engine::openSqliteStore(path());
        for (int i = 0; i < 500; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
        store->flush();
    }
    // Keep the valid header, scribble over the b-tree pages after it.
    std::string bytes = readFile(path());
    ASSERT_GT(bytes.size(), 8192u);
    for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
    writeFile(path(), bytes);
    std::remove(path("settings.sqlite-wal").c_str());
    std::remove(path("settings.sqlite-shm").c_str());

    WarningCapture log;
    auto store = engine::openSqliteStore(path());
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(store->getString("key1"), "");
    int moved = 0;
    for (const auto& name : listDir(dir_)) moved += name.find(".corrupt-") != std::string::npos;
    EXPECT_GE(moved, 1);
}

TEST_F(SqliteStore, AFolderInPlaceOfTheFileGivesAMemoryStore) {
    ASSERT_EQ(mkdir(path().c_str(), 0755), 0);
    WarningCapture log;
    auto store = engine::openSqliteStore(path());
    EXPECT_EQ(log.lines.size(), 1u);
    store->setInteger("stars", 4);
    store->flush();
    EXPECT_EQ(store->getInteger("stars"), 4) << "values are kept for the run";
    EXPECT_EQ(log.lines.size(), 1u) << "one line, not one per call";
    struct stat st {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the folder is left alone";
}

TEST_F(SqliteStore, AReadOnlyFileGivesAMemoryStoreSeededFromIt) {
    {
        auto store = engine::openSqliteStore(path());
        store->setInteger("SpineResetData", 1000);
        store->flush();
    }
    // Checkpoint the journal into the main file so that the file alone holds the value.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    const std::string before = readFile(path());

    // File permissions do not bind root: run the check as an unprivileged user.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        }
        WarningCapture log;
        auto store = engine::openSqliteStore(path());
        bool ok = log.lines.size() == 1 && store->getInteger("SpineResetData") == 1000;
        store->setInteger("SpineResetData", 1001);
        store->flush();
        ok = ok && store->getInteger("SpineResetData") == 1001 && log.lines.size() == 1;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong values or log lines, 3: could not drop privileges";
    EXPECT_EQ(readFile(path()), before) << "the read-only file is not touched";
}

TEST_F(SqliteStore, EmptyPathGivesAMemoryStore) {
    WarningCapture log;
    auto store = engine::openSqliteStore("");
    store->setString("k", "v");
    EXPECT_EQ(store->getString("k"), "v");
    EXPECT_EQ(log.lines.size(), 1u);
}

// A child writes and flushes a counter (and a copy in the same flush) as fast
// as it can and reports each completed flush down a pipe; it is killed with
// SIGKILL at varying moments. Every reopening must find an intact database
// holding at least the last reported value, and never one flush half-applied.
TEST_F(SqliteStore, KillingAWriterNeverLosesAFlushOrTearsOne) {
    long lastReported = 0;
    for (int round = 0; round < 30; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto store = engine::openSqliteStore(path());
            for (long value = store->getInteger("counter") + 1;; ++value) {
                store->setInteger("counter", static_cast<int>(value));
                store->setString("copy", std::to_string(value));
                store->flush();
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(2);
            }
        }
        close(fds[1]);
        // Wait for the child's first report, then let it run a varying while.
        long value = 0;
        ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        usleep(1000 + (round * 7919) % 20000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        lastReported = value;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastReported = value;
        close(fds[0]);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(db);

        auto store = engine::openSqliteStore(path());
        long stored = store->getInteger("counter");
        // The child may have flushed once more before it could report it.
        EXPECT_TRUE(stored == lastReported || stored == lastReported + 1)
            << "round " << round << ": stored " << stored << ", last reported " << lastReported;
        EXPECT_EQ(store->getString("copy"), std::to_string(stored)) << "round " << round;
    }
    EXPECT_GT(lastReported, 30);
}

}  // namespace
