// The key-value store: the memory store and the SQLite store behind the same
// interface, then what only a file can show (other connections, damaged and
// unusable files, a writer killed in the middle).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "log_capture.h"
#include "engine/core/store.h"
#include "engine/platform/sqlite/sqlite_store.h"

using engine::KeyValueStore;
using engine::StoreEntry;

namespace {

std::string makeTempDir() {
    // mkdtemp replaces the X's in place, so the template must be a writable array; afterwards
    // `pattern` holds the finished path, which the chmod below uses. The folder starts out as
    // 0700.
    char pattern[] = "/tmp/nz-store-XXXXXX";
    const char* dir = mkdtemp(pattern);
    EXPECT_NE(dir, nullptr);
    chmod(pattern, 0755);  // the read-only test reads it as another user
    return dir ? dir : "/tmp";
}

// The single quotes keep the shell from splitting the path, so the path itself must not contain
// one; the names makeTempDir builds do not.
void removeTree(const std::string& path) {
    std::string command = "rm -rf '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// A path that cannot be opened yields no bytes rather than an error. StoreReplaced relies on this
// when nothing stands at the store's path: both of its reads then compare equal.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names come in readdir's order, which is not sorted. Skipping those that start with a dot also
// drops "." and "..", and a folder that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}


// Gives each test a folder of its own, so journals and moved-aside files from one test cannot
// reach the next. path() without a name is the store's main file.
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
    // Leaves `entry` in the store as another writer would.
    std::function<void(KeyValueStore& store, const std::string& dir, const StoreEntry& entry)> plant;
};

// gtest finds this overload by argument-dependent lookup and prints the name; without it a failing
// case would show the struct's raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

// Runs each test below once per StoreKind, with a store already open in a fresh folder. What
// differs between the kinds is kept in the parameter's two functions, so the test bodies see just
// the KeyValueStore interface.
class EveryStore : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        store_ = GetParam().open(dir_);
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use
        // store_ without checking it.
        ASSERT_TRUE(store_);
    }
    void TearDown() override {
        // The store closes before its folder goes; TearDown runs ahead of the members'
        // destructors, so without this line the files would be deleted under an open store.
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
    // The explicit length carries the copy past the NUL. Built from the literal alone, the string
    // would end after the emoji and its space, nine bytes, and would not show that text is kept by
    // length.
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
    // An exact comparison is right here: a float widened to a double and narrowed again is
    // unchanged, so even a store that keeps doubles must give back the same 0.9f.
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
    // The keys were written in another order, "max" first, so this list also pins that entries()
    // returns them sorted by key.
    EXPECT_EQ(described, (std::vector<std::string>{"empty:string", "max:int", "min:int", "negative:float",
                                                  "no:bool", "ratio:float", "text:string", "yes:bool"}));
}

TEST_P(EveryStore, RewritingAKeyReplacesValueAndType) {
    store_->setInteger("k", 7);
    store_->setString("k", "seven");
    store_->flush();
    auto entries = store_->entries();
    // One entry, not two: the key alone identifies a value, and a new type replaces the old one
    // instead of standing beside it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, StoreEntry::Type::String);
    EXPECT_EQ(store_->getString("k"), "seven");
}

TEST_P(EveryStore, ReadingAsAnotherTypeConverts) {
    store_->setFloat("f", 2.75f);
    store_->setInteger("i", 3);
    store_->setString("s", "12");
    store_->setBool("b", true);
    // Conversion to an integer cuts the fraction off: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(store_->getInteger("f"), 2);
    EXPECT_EQ(store_->getFloat("i"), 3.f);
    EXPECT_EQ(store_->getInteger("s"), 12);
    EXPECT_EQ(store_->getInteger("b"), 1);
    EXPECT_EQ(store_->getString("i"), "3");
    EXPECT_TRUE(store_->getBool("i"));
}

// The table the browser's store is held to as well (tests/web/store.test.js):
// "TYPE:VALUE  GETTER  RESULT" a line, as the browser stores values.
struct Conversion {
    // The value to plant, under the key "k" that readAs asks for.
    StoreEntry stored;
    // `getter` picks the branch in readAs, `result` is the text it must return, and `line` is the
    // whole table row, kept for the failure message.
    std::string getter, result, line;
};

// Parses the table into planted entries. A file that cannot be opened gives an empty table and no
// error here; the size check in the test catches that, which would otherwise pass without trying a
// single row.
std::vector<Conversion> conversionTable() {
    std::ifstream in(std::string(NZ_SOURCE_DIR) + "/tests/engine/platform/store_conversions.txt");
    std::vector<Conversion> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string stored;
        Conversion c;
        // The words split at white space, so neither a stored value nor a result can contain a
        // space. A row without a third word leaves `result` empty.
        words >> stored >> c.getter >> c.result;
        // The first colon divides type from value, so a value may contain further colons:
        // "float:2.75" becomes the type "float" and the value "2.75".
        const size_t colon = stored.find(':');
        const std::string type = stored.substr(0, colon), value = stored.substr(colon + 1);
        c.stored.key = "k";
        // A type word other than int, float or bool falls through to String, so a misspelt one is
        // planted as text.
        c.stored.type = type == "int" ? StoreEntry::Type::Integer
                        : type == "float" ? StoreEntry::Type::Float
                        : type == "bool" ? StoreEntry::Type::Bool
                                         : StoreEntry::Type::String;
        // The three value fields are filled whatever the type, and the planting code picks one by
        // type. strtoll stops at the first character that is no digit, so "2.75" leaves 2 here
        // while `real` gets 2.75.
        c.stored.integer = type == "bool" ? value == "true" : std::strtoll(value.c_str(), nullptr, 10);
        c.stored.real = std::strtod(value.c_str(), nullptr);
        c.stored.text = value;
        c.line = line;
        table.push_back(c);
    }
    return table;
}

// A getter's result as the table writes it: floats with 9 digits.
std::string readAs(KeyValueStore& store, const std::string& getter) {
    char text[32];
    if (getter == "float") {
        // Nine significant digits are enough to tell any two floats apart, so 0.9f reads as
        // 0.899999976. The longest such text is well within the 32 bytes.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(store.getFloat("k")));
        return text;
    }
    if (getter == "bool") return store.getBool("k") ? "true" : "false";
    if (getter == "string") return store.getString("k");
    return std::to_string(store.getInteger("k"));
}

TEST_P(EveryStore, EveryStoreConvertsStoredNumbersAlike) {
    const std::vector<Conversion> table = conversionTable();
    ASSERT_GT(table.size(), 10u);
    for (const Conversion& c : table) {
        // Each row replaces the previous one under the same key while store_ stays open. For
        // SQLite the write comes through a second connection, so the store must read the new value
        // and not one it remembers.
        GetParam().plant(*store_, dir_, c.stored);
        EXPECT_EQ(readAs(*store_, c.getter), c.result) << c.line;
    }
}

// Writes one row through a connection of its own, past the store's interface. The table must
// already exist, which holds because the fixture opened the store first. It returns void because
// gtest's ASSERT macros need that.
void plantInSqlite(const std::string& dir, const StoreEntry& e) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/settings.sqlite").c_str(), &db), SQLITE_OK);
    // Waits up to two seconds if the open store holds a lock; without a timeout SQLite would
    // report busy at once.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &st, nullptr),
              SQLITE_OK);
    // A length of -1 means up to the first NUL, so a key or text with an embedded NUL would be cut
    // here.
    sqlite3_bind_text(st, 1, e.key.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the type's name has to
    // outlive the statement. The key and text are bound as SQLITE_TRANSIENT, which copies them.
    sqlite3_bind_text(st, 2, engine::storeTypeName(e.type), -1, SQLITE_STATIC);
    if (e.type == StoreEntry::Type::Float) sqlite3_bind_double(st, 3, e.real);
    else if (e.type == StoreEntry::Type::String) sqlite3_bind_text(st, 3, e.text.c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_int64(st, 3, e.integer);
    // No transaction is open, so the row is committed when this step completes and other
    // connections can see it.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    ::testing::Values(StoreKind{"memory", [](const std::string&) { return engine::createMemoryStore(); },
                                [](KeyValueStore& store, const std::string&, const StoreEntry& e) { putEntry(store, e); }},
                      StoreKind{"sqlite",
                                [](const std::string& dir) {
                                    // The file name must match the one in plantInSqlite, or the
                                    // planted rows would go to a different database.
                                    return engine::openSqliteStore(dir + "/settings.sqlite");
                                },
                                [](KeyValueStore&, const std::string& dir, const StoreEntry& e) {
                                    plantInSqlite(dir, e);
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
    // The same reader that answered 0 a moment ago must now answer 5, so it may neither remember
    // the miss nor hold an old read snapshot open.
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
    // 20 keys from a, 20 from b and the one they share make 41; a smaller number would mean that
    // one connection's flush had dropped the other's rows.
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
            // The store is opened after the fork: an SQLite connection must not be carried from a
            // parent into its child.
            auto store = engine::openSqliteStore(path());
            for (int i = 0; i < kWrites; ++i) {
                store->setInteger(std::string(prefix) + std::to_string(i), i);
                // Each process counts under its own prefix, so the two contend for the file but
                // not for a value. A final count of 200 shows that each read saw the increment
                // before it.
                store->setInteger(std::string(prefix) + "_count", store->getInteger(std::string(prefix) + "_count") + 1);
                store->flush();
            }
            for (const auto& line : warnings.lines) std::fprintf(stderr, "%s: %s\n", prefix, line.c_str());
            // _exit skips the fixture's teardown, which would delete the folder the other writer
            // is using. The exit code carries the verdict, as a gtest failure recorded in a child
            // does not reach the parent.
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
    // 200 numbered keys and one counter per process: 2 * 200 + 2 = 402.
    EXPECT_EQ(store->entries().size(), 2u * kWrites + 2);
    EXPECT_EQ(store->getInteger("left_count"), kWrites);
    EXPECT_EQ(store->getInteger("right_count"), kWrites);
}

TEST_F(SqliteStore, ValuesSurviveReopening) {
    {
        // The store lives in this block, so it is closed before the second one opens and the
        // values have to come from the file.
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
        // The two reads are part of the test: each runs a query in the store that could be left
        // unreset between one flush and the next.
        store->getInteger("counter");
        store->entries();
        store->flush();
    }
    struct stat st {};
    // Measured while the store is still open, because closing the last connection cleanly removes
    // the journal.
    ASSERT_EQ(stat(path("settings.sqlite-wal").c_str(), &st), 0);
    // With SQLite's defaults, 4096-byte pages and a checkpoint at 1000 of them, the journal
    // settles near 4 MB. 3000 flushes of at least one page each would come to about 12 MB if it
    // were never reused.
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
    // rfind with position 0 matches at the start of the name only, so it works as a prefix test
    // and skips the fresh settings.sqlite.
    for (const auto& name : listDir(dir_))
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0) aside = name;
    ASSERT_FALSE(aside.empty());
    // settings.sqlite.corrupt-YYYYMMDD-HHMMSS
    EXPECT_EQ(aside.size(), std::string("settings.sqlite.corrupt-").size() + 15) << aside;
    EXPECT_EQ(readFile(path(aside)), garbage) << "the old file is kept whole";

    store->setInteger("stars", 3);
    store->flush();
    // Closed first, so that the value read next must have come from the disk.
    store.reset();
    EXPECT_EQ(engine::openSqliteStore(path())->getInteger("stars"), 3) << "the fresh store is a real file";
}

TEST_F(SqliteStore, ADatabaseWithDamagedPagesIsMovedAside) {
    {
        auto store = engine::openSqliteStore(path());
        // 500 values of 200 bytes are about 100,000 bytes, enough to spread the table over many
        // pages and leave plenty to damage behind the first.
        for (int i = 0; i < 500; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
        store->flush();
    }
    // Keep the valid header, scribble over the b-tree pages after it.
    std::string bytes = readFile(path());
    ASSERT_GT(bytes.size(), 8192u);
    // At a page size of 4096 this spares the whole first page, with the header and the schema. The
    // file still looks like a database, and the damage shows only when the table's pages are
    // examined.
    for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
    writeFile(path(), bytes);
    // A leftover journal could hold intact copies of the damaged pages, which SQLite would read in
    // place of the ones in the file.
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
    // Unlike a file with the wrong bytes, a folder must not be moved aside as corrupt.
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
        // Leaving the write-ahead journal needs sole access, so the store above has to be closed
        // by now. The file is then no longer marked as using one, and a reader that may not create
        // files beside it can still open it.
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
            // The group is changed before the user: once the process has given up root it may no
            // longer change its group. Exit code 3 keeps a failure here apart from a failed check.
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        }
        WarningCapture log;
        auto store = engine::openSqliteStore(path());
        // The results are gathered in a flag because only the exit code gets back to the parent.
        // The log is counted here and again after the write, so a second line from the flush would
        // fail the check.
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

// Another process holds the store's write lock (BEGIN IMMEDIATE) until the
// test lets it go; closing the pipe lets it go, and it never holds longer
// than a minute.
class LockHolder {
public:
    // Forks a child that takes the lock, and returns once that child has reported. `ready` carries
    // one byte from child to parent, whether the lock was obtained; `release` carries no data, and
    // its closing is the signal to let go.
    explicit LockHolder(const std::string& path) {
        int ready[2], release[2];
        // Without pipes no child is started: holding() stays false, which stops the test at its
        // ASSERT, and letGo() has nothing to do.
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of this end. While it held one, the read below
            // would not see the end of the pipe and the lock would stay until the alarm.
            close(release[1]);
            sqlite3* db = nullptr;
            char ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                              sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                          ? 1
                          : 0;
            if (write(ready[1], &ok, 1) != 1) _exit(2);
            // SIGALRM ends the process if the test does not let go within a minute, and the system
            // drops its file locks with it.
            alarm(60);
            char c;
            // Blocks until the parent closes its end, when read returns 0.
            while (read(release[0], &c, 1) > 0) {
            }
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies before reporting makes
        // the read below return 0 instead of blocking for good.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char ok = 0;
        // Waits for the child's report, so the lock is already held when the constructor returns
        // and the test need not sleep.
        holding_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~LockHolder() { letGo(); }
    // Returns after the child has exited, so the lock is free for whoever opens the file next.
    // Resetting pid_ makes a second call do nothing, which the destructor needs after an explicit
    // letGo().
    void letGo() {
        if (pid_ <= 0) return;
        close(release_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    // The parent's end of the release pipe, open as long as the lock is to be held.
    int release_ = -1;
    bool holding_ = false;
};

// Uses the steady clock, so a change of the system's time during a wait cannot distort the
// measured span.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The lock is held far longer than the store may wait (a minute against
// five seconds): a store that waited for it would wait for the holder.
constexpr double kWaitBound = 15.0;

TEST_F(SqliteStore, StartedWhileAnotherProcessHoldsTheLockItReadsTheFileAndGoesOnInMemory) {
    {
        auto store = engine::openSqliteStore(path());
        store->setInteger("SpineResetData", 1002);
        store->flush();
    }
    // The holder's own table write makes the open's schema step wait too.
    LockHolder holder(path());
    ASSERT_TRUE(holder.holding());
    WarningCapture log;
    const auto started = std::chrono::steady_clock::now();
    auto store = engine::openSqliteStore(path());
    store->setInteger("SpineIndex", 1);
    store->flush();
    store->setInteger("SpineIndex", 2);
    store->flush();
    // One bound covers the open and both flushes together, so waiting out the lock at a single
    // step fits within it.
    EXPECT_LT(secondsSince(started), kWaitBound);
    EXPECT_EQ(store->getInteger("SpineResetData"), 1002) << "what was stored is read";
    EXPECT_EQ(store->getInteger("SpineIndex"), 2) << "what is written lives in memory";
    EXPECT_EQ(log.lines.size(), 1u);
    // The store is closed while the lock is still held. The other way round, anything it wrote on
    // closing could reach the file, and the last check would no longer show that the values stayed
    // in memory.
    store.reset();
    holder.letGo();
    auto reopened = engine::openSqliteStore(path());
    EXPECT_EQ(reopened->getInteger("SpineResetData"), 1002) << "nothing stored is lost";
    EXPECT_EQ(reopened->getInteger("SpineIndex"), 0);
}

TEST_F(SqliteStore, ALockTakenMidPlayStopsTheWritesOnceAndTheValuesLiveInMemory) {
    auto store = engine::openSqliteStore(path());
    store->setInteger("kept", 1);
    store->flush();
    LockHolder holder(path());
    ASSERT_TRUE(holder.holding());
    WarningCapture log;
    const auto started = std::chrono::steady_clock::now();
    // If each of the 20 flushes waited its five seconds the loop would take 100, far beyond the
    // bound of 15; the store has to give the file up after the first.
    for (int i = 0; i < 20; ++i) {
        store->setInteger("later", i);
        store->flush();
    }
    EXPECT_LT(secondsSince(started), kWaitBound) << "the first write waits, the others do not";
    EXPECT_EQ(store->getInteger("kept"), 1);
    EXPECT_EQ(store->getInteger("later"), 19);
    EXPECT_EQ(log.lines.size(), 1u);
    store.reset();
    holder.letGo();
    auto reopened = engine::openSqliteStore(path());
    EXPECT_EQ(reopened->getInteger("kept"), 1);
    EXPECT_EQ(reopened->getInteger("later"), 0);
}

// --- a file that cannot be written -------------------------------------------

// Runs `body` in a child process that file modes bind (root's are not);
// false when the child failed or could not drop its privileges.
bool inUnprivilegedChild(const std::function<bool()>& body, std::string* why) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        }
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal, a crash for instance, counts as failed just like one that
    // returned false.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    // Code 3 is kept for the failed change of user, and the body can produce only 0 or 1, so the
    // two cannot be confused. `why` is left alone otherwise.
    if (WEXITSTATUS(status) == 3) *why = "could not drop privileges";
    return WEXITSTATUS(status) == 0;
}

// A case works in two stages: `make` runs in the parent, which may still change modes, and the
// function it returns runs in the child after privileges are dropped and before the store opens.
struct Unwritable {
    const char* name;
    // Makes the store in `dir` unwritable, for the child process only
    // where it can; returns what the child must do first.
    std::function<std::function<void()>(const std::string& dir, const std::string& file)> make;
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.name; }

class UnwritableStore : public ::testing::TestWithParam<Unwritable> {
protected:
    void SetUp() override { dir_ = makeTempDir(); }
    void TearDown() override {
        // The read-only folder case leaves the folder at 0555, and a user other than root could
        // not delete the files in it.
        chmod(dir_.c_str(), 0755);
        removeTree(dir_);
    }
    std::string dir_;
};

// A store that was closed cleanly (its journal folded into the file and
// removed), then becomes unwritable: read for the run, written in memory,
// the file untouched.
TEST_P(UnwritableStore, IsReadForTheRunAndItsWritesLiveInMemory) {
    const std::string file = dir_ + "/settings.sqlite";
    {
        auto store = engine::openSqliteStore(file);
        store->setInteger("SpineResetData", 1000);
        store->setString("1000", "lion");
        store->flush();
    }
    // A journal still present could hold values the main file lacks, and the test would then start
    // from a different state than the one it is about.
    ASSERT_EQ(access((file + "-wal").c_str(), F_OK), -1) << "closed cleanly";
    const std::function<void()> inChild = GetParam().make(dir_, file);
    const std::string before = readFile(file);
    std::string why;
    const bool ok = inUnprivilegedChild(
        [&] {
            // Has to come before the open, so that the store meets the restriction from its first
            // access.
            inChild();
            WarningCapture log;
            auto store = engine::openSqliteStore(file);
            bool good = store->getInteger("SpineResetData") == 1000 && store->getString("1000") == "lion";
            store->setInteger("SpineResetData", 1001);
            store->flush();
            good = good && store->getInteger("SpineResetData") == 1001;
            for (const auto& line : log.lines) std::fprintf(stderr, "%s\n", line.c_str());
            return good && log.lines.size() == 1;
        },
        &why);
    EXPECT_TRUE(ok) << "the stored values were not read, or not one log line " << why;
    EXPECT_EQ(readFile(file), before) << "the file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableStore,
    ::testing::Values(
        Unwritable{"read_only_file",
                   [](const std::string& dir, const std::string& file) {
                       chmod(dir.c_str(), 0777);  // only the file's mode binds
                       chmod(file.c_str(), 0444);
                       return [] {};
                   }},
        // A read-only filesystem as far as SQLite can tell: the journal's
        // index (-shm) cannot be made beside the file.
        Unwritable{"read_only_folder",
                   [](const std::string& dir, const std::string&) {
                       // Without write permission on the folder no file can be created in it,
                       // although the store's own mode is left as it was.
                       chmod(dir.c_str(), 0555);
                       return [] {};
                   }},
        // A full disk as far as SQLite can tell: no file may grow beyond
        // the store's size.
        Unwritable{"full_disk",
                   [](const std::string& dir, const std::string& file) {
                       chmod(dir.c_str(), 0777);
                       // File and folder are opened to everybody, so that the size limit, and not
                       // a file mode, is what stops the writes.
                       chmod(file.c_str(), 0666);
                       struct stat st {};
                       stat(file.c_str(), &st);
                       const rlim_t size = static_cast<rlim_t>(st.st_size);
                       // The size is captured by value, since the function runs after `make` has
                       // returned. The limit belongs to the process that sets it, so it is set in
                       // the child and the parent can go on writing files.
                       return [size] {
                           // By default a write beyond the limit kills the process with SIGXFSZ;
                           // with the signal ignored the write fails with an error the store can
                           // handle.
                           signal(SIGXFSZ, SIG_IGN);
                           const rlimit limit{size, size};
                           setrlimit(RLIMIT_FSIZE, &limit);
                       };
                   }}),
    [](const ::testing::TestParamInfo<Unwritable>& p) { return std::string(p.param.name); });

// --- what the path names -------------------------------------------------------

TEST_F(SqliteStore, AFifoIsNeverOpened) {
    ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
    // Opening a FIFO waits for a writer: the child would hang, not fail.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the open does hang, SIGALRM kills the child after ten seconds, WIFEXITED is false and
        // the test fails instead of blocking the run.
        alarm(10);
        WarningCapture log;
        auto store = engine::openSqliteStore(path());
        store->setInteger("k", 3);
        store->flush();
        _exit(store->getInteger("k") == 3 && log.lines.size() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "hung or wrong values: " << status;
}

TEST_F(SqliteStore, APathThatLooksLikeAnSqliteUriIsAPlainFileName) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The name has to begin with "file:" to look like a URI, so no folder can stand in front of
    // it; the working folder is changed instead.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // Taken as a URI this would name a shared database in memory, gone once its last connection
    // closes; the reopened store would then read 0 instead of 5.
    const std::string name = "file:settings?mode=memory&cache=shared";
    {
        auto store = engine::openSqliteStore(name);
        store->setInteger("kept", 5);
        store->flush();
    }
    auto reopened = engine::openSqliteStore(name);
    EXPECT_EQ(reopened->getInteger("kept"), 5) << "kept in a file, not in memory";
    reopened.reset();
    // The working folder belongs to the whole process: later tests would inherit it, and TearDown
    // is about to delete this one.
    EXPECT_EQ(chdir(here), 0);
    struct stat st {};
    EXPECT_EQ(stat(path(name).c_str(), &st), 0) << "the file is named as given";
}

struct Replacement {
    const char* name;
    // Puts something, or nothing, at the path the store's file has just left. A plain function
    // pointer is enough because the lambdas below capture nothing.
    void (*replace)(const std::string& file, const std::string& dir);
};

void PrintTo(const Replacement& r, std::ostream* os) { *os << r.name; }

class StoreReplaced : public TempDirTest, public ::testing::WithParamInterface<Replacement> {};

// Written on, the old file would take the values with it: they live in
// memory once it is gone, and the thing in its place is left alone.
TEST_P(StoreReplaced, DuringPlayTheValuesLiveInMemoryWithOneLine) {
    auto store = engine::openSqliteStore(path());
    store->setInteger("before", 1);
    store->flush();
    // A rename does not disturb open descriptors: the store still holds the same file, now under
    // another name, and would go on writing to it if it did not check the path.
    ASSERT_EQ(rename(path().c_str(), path("moved.sqlite").c_str()), 0);
    // The journal and its index follow the file under matching names. "before" may still be in the
    // journal alone, and SQLite looks for it beside the database's name when moved.sqlite is
    // opened below.
    for (const char* s : {"-wal", "-shm"}) rename((path() + s).c_str(), (path("moved.sqlite") + s).c_str());
    GetParam().replace(path(), dir_);
    // For the link this reads through to the other program's file, so the comparison at the end
    // would notice a write that followed the link.
    const std::string inPlace = readFile(path());
    WarningCapture log;
    store->setInteger("after", 2);
    store->flush();
    store->setInteger("after", 3);
    store->flush();
    EXPECT_EQ(store->getInteger("before"), 1);
    EXPECT_EQ(store->getInteger("after"), 3);
    EXPECT_EQ(log.lines.size(), 1u);
    store.reset();
    EXPECT_EQ(readFile(path()), inPlace) << "what stands at the path is not written";
    auto moved = engine::openSqliteStore(path("moved.sqlite"));
    EXPECT_EQ(moved->getInteger("before"), 1);
    EXPECT_EQ(moved->getInteger("after"), 0) << "the old file took no writes after it left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreReplaced,
    ::testing::Values(Replacement{"removed", [](const std::string&, const std::string&) {}},
                      Replacement{"folder", [](const std::string& file, const std::string&) { mkdir(file.c_str(), 0755); }},
                      Replacement{"link", [](const std::string& file, const std::string& dir) {
                                      writeFile(dir + "/other", "another program's file");
                                      EXPECT_EQ(symlink((dir + "/other").c_str(), file.c_str()), 0);
                                  }}),
    [](const ::testing::TestParamInfo<Replacement>& p) { return std::string(p.param.name); });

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
            // Each round goes on from the stored counter, so the values keep rising over the 30
            // rounds and a lost flush shows as a step back.
            for (long value = store->getInteger("counter") + 1;; ++value) {
                store->setInteger("counter", static_cast<int>(value));
                store->setString("copy", std::to_string(value));
                store->flush();
                // Reported only after the flush has returned, so at most one flush can be complete
                // and unreported when the kill lands. That is where the tolerated lastReported + 1
                // comes from.
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(2);
            }
        }
        // The parent's copy of the write end has to go, or the draining loop below would wait for
        // more data after the child is dead.
        close(fds[1]);
        // Wait for the child's first report, then let it run a varying while.
        long value = 0;
        ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        // Between 1 and 21 milliseconds, spread by the multiplication: round 0 waits 1000
        // microseconds, round 1 8919 and round 3 4757, so the kills land at different points of a
        // flush.
        usleep(1000 + (round * 7919) % 20000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Makes sure that the kill ended the child, and not its own _exit after a failed report.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Reports sent before the kill are still in the pipe; reading until it ends leaves the
        // newest one here.
        lastReported = value;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) lastReported = value;
        close(fds[0]);

        sqlite3* db = nullptr;
        // Plain SQLite opens the file first and recovers the journal. Had the store come first, it
        // could have moved a damaged file aside and hidden the damage from this check.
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
        // Both values went into the same flush, so a difference between them would mean that only
        // part of it was applied.
        EXPECT_EQ(store->getString("copy"), std::to_string(stored)) << "round " << round;
    }
    // Each round reports at least one new value, so 30 rounds alone reach 30; a higher number
    // shows that writers got beyond a single flush before they were killed.
    EXPECT_GT(lastReported, 30);
}

}  // namespace
