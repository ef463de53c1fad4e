// SQLite backend of the key-value store.
//
// Limitations: the store waits for other processes' locks at most
// kBusyBudgetMs over its whole life (opening included); once that is spent,
// or on any write error, or once the file it writes is no longer the one at
// its path (removed, replaced by a folder or a link), the store carries on in
// memory for the rest of the run, with one log line. A file that cannot be
// written (a read-only filesystem, a full disk) is read for the run, through
// its journal's index where one exists, else as an unchanging file; a journal
// left without its index there is not read.
#include "engine/platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kBusyBudgetMs = 5000;

// The first column of the first row of `sql`, as text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        const unsigned char* text = rc == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
        out = text ? reinterpret_cast<const char*>(text) : "";
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// What a store may spend waiting for other processes' locks, over its whole
// life: a busy handler that waits again on every attempt would wait without
// bound while another process holds the lock. Once spent, a lock still held
// is final. It waits in short slices, so that a signal is served soon after.
class BusyBudget {
public:
    // SQLite's busy handler: 1 to try again, 0 to give up.
    static int onBusy(void* self, int) { return static_cast<BusyBudget*>(self)->waitASlice() ? 1 : 0; }

    void install(sqlite3* db) { sqlite3_busy_handler(db, &BusyBudget::onBusy, this); }

    bool waitASlice() {
        if (remaining_ <= Clock::duration::zero()) return false;
        const Clock::time_point before = Clock::now();
        sqlite3_sleep(kSliceMs);
        remaining_ -= Clock::now() - before;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSliceMs = 5;
    Clock::duration remaining_ = std::chrono::milliseconds(kBusyBudgetMs);
};

// Some lock conflicts (changing the journal mode, a process that is
// recovering the journal) answer "busy" without calling the busy handler.
template <class Attempt>
int retryWhileBusy(BusyBudget& budget, Attempt attempt) {
    int rc = attempt();
    while ((rc & 0xff) == SQLITE_BUSY && budget.waitASlice()) rc = attempt();
    return rc;
}

// A path SQLite takes as it is: one that starts with "file:" would be read
// as a URI where the library was built to take URIs.
std::string plainPath(const std::string& path) {
    return path.compare(0, 5, "file:") == 0 ? "./" + path : path;
}

// The path as a URI's path, every byte that could mean something else
// escaped, and relative paths made relative to the working folder.
std::string uriFor(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = path.empty() || path[0] != '/' ? "file:./" : "file:";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '.' || c == '-' || c == '_';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Which file a path names, to see later whether it still names the same one.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.known = true;
    }
    return id;
}

bool parseType(const unsigned char* text, StoreEntry::Type& type) {
    if (!text) return false;
    std::string name(reinterpret_cast<const char*>(text));
    for (auto t : {StoreEntry::Type::Integer, StoreEntry::Type::Float, StoreEntry::Type::Bool,
                   StoreEntry::Type::String}) {
        if (name == storeTypeName(t)) {
            type = t;
            return true;
        }
    }
    return false;
}

// Reads the (key, type, value) columns of the current row.
bool readEntry(sqlite3_stmt* stmt, StoreEntry& entry) {
    const unsigned char* key = sqlite3_column_text(stmt, 0);
    if (!key || !parseType(sqlite3_column_text(stmt, 1), entry.type)) return false;
    entry.key = reinterpret_cast<const char*>(key);
    switch (entry.type) {
        case StoreEntry::Type::Integer:
        case StoreEntry::Type::Bool:
            entry.integer = sqlite3_column_int64(stmt, 2);
            break;
        case StoreEntry::Type::Float:
            entry.real = sqlite3_column_double(stmt, 2);
            break;
        case StoreEntry::Type::String: {
            const unsigned char* text = sqlite3_column_text(stmt, 2);
            int bytes = sqlite3_column_bytes(stmt, 2);
            entry.text.assign(text ? reinterpret_cast<const char*>(text) : "", text ? bytes : 0);
            break;
        }
    }
    return true;
}

// Resets a statement whichever way the scope is left: an unreset statement
// keeps its read snapshot, and the WAL can then never be checkpointed.
struct StatementUse {
    explicit StatementUse(sqlite3_stmt* s) : stmt(s) {}
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_stmt* stmt;
};

class SqliteStore : public KeyValueStore {
public:
    SqliteStore(std::string path, sqlite3* db, const BusyBudget& budget, FileIdentity file)
        : path_(std::move(path)), db_(db), budget_(budget), file_(file) {
        budget_.install(db_);
    }

    ~SqliteStore() override {
        // A clean shutdown keeps what was written, flushed or not.
        if (!fallback_) flush();
        for (sqlite3_stmt* s : {select_, upsert_, all_, begin_, commit_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    bool prepare() {
        return prepareOne("SELECT key, type, value FROM kv WHERE key = ?1", select_) &&
               prepareOne("INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)",
                          upsert_) &&
               prepareOne("SELECT key, type, value FROM kv ORDER BY key", all_) &&
               prepareOne("BEGIN IMMEDIATE", begin_) && prepareOne("COMMIT", commit_);
    }

    int getInteger(const std::string& key) override {
        if (fallback_) return fallback_->getInteger(key);
        StoreEntry e;
        return read(key, e) ? e.integerValue() : 0;
    }
    float getFloat(const std::string& key) override {
        if (fallback_) return fallback_->getFloat(key);
        StoreEntry e;
        return read(key, e) ? e.floatValue() : 0.f;
    }
    bool getBool(const std::string& key) override {
        if (fallback_) return fallback_->getBool(key);
        StoreEntry e;
        return read(key, e) ? e.asBool() : false;
    }
    std::string getString(const std::string& key) override {
        if (fallback_) return fallback_->getString(key);
        StoreEntry e;
        return read(key, e) ? e.asString() : std::string();
    }

    void setInteger(const std::string& key, int value) override {
        StoreEntry e = entry(key, StoreEntry::Type::Integer);
        e.integer = value;
        write(e);
    }
    void setFloat(const std::string& key, float value) override {
        StoreEntry e = entry(key, StoreEntry::Type::Float);
        e.real = value;
        write(e);
    }
    void setBool(const std::string& key, bool value) override {
        StoreEntry e = entry(key, StoreEntry::Type::Bool);
        e.integer = value ? 1 : 0;
        write(e);
    }
    void setString(const std::string& key, const std::string& value) override {
        StoreEntry e = entry(key, StoreEntry::Type::String);
        e.text = value;
        write(e);
    }

    void flush() override {
        if (fallback_ || !inTransaction_) return;
        // Written on, a file removed or replaced at its path takes the
        // settings with it when the last handle on it closes.
        if (!stillAtItsPath()) {
            degrade("cannot write", "the file is no longer at its path: removed or replaced");
            return;
        }
        StatementUse use(commit_);
        int rc = sqlite3_step(commit_);
        if (rc != SQLITE_DONE) {
            // COMMIT can fail with BUSY only for readers holding the lock we
            // need; with WAL that does not happen, so any failure is final.
            degrade("commit failed");
            return;
        }
        inTransaction_ = false;
    }

    std::vector<StoreEntry> entries() override {
        if (fallback_) return fallback_->entries();
        std::vector<StoreEntry> out;
        StatementUse use(all_);
        while (sqlite3_step(all_) == SQLITE_ROW) {
            StoreEntry e;
            if (readEntry(all_, e)) out.push_back(std::move(e));
        }
        return out;
    }

private:
    bool prepareOne(const char* sql, sqlite3_stmt*& stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) ==
               SQLITE_OK;
    }

    bool read(const std::string& key, StoreEntry& entry) {
        StatementUse use(select_);
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        return sqlite3_step(select_) == SQLITE_ROW && readEntry(select_, entry);
    }

    static StoreEntry entry(const std::string& key, StoreEntry::Type type) {
        StoreEntry e;
        e.key = key;
        e.type = type;
        return e;
    }

    void write(const StoreEntry& e) {
        if (fallback_) return applyToFallback(e);
        if (!inTransaction_) {
            int rc = retryWhileBusy(budget_, [this] {
                StatementUse use(begin_);
                return sqlite3_step(begin_);
            });
            if (rc != SQLITE_DONE) {
                degrade("cannot begin a write");
                return applyToFallback(e);
            }
            inTransaction_ = true;
        }
        StatementUse use(upsert_);
        sqlite3_bind_text(upsert_, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert_, 2, storeTypeName(e.type), -1, SQLITE_STATIC);
        switch (e.type) {
            case StoreEntry::Type::Integer:
            case StoreEntry::Type::Bool:
                sqlite3_bind_int64(upsert_, 3, e.integer);
                break;
            case StoreEntry::Type::Float:
                sqlite3_bind_double(upsert_, 3, e.real);
                break;
            case StoreEntry::Type::String:
                sqlite3_bind_text(upsert_, 3, e.text.data(), static_cast<int>(e.text.size()),
                                  SQLITE_TRANSIENT);
                break;
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE) {
            degrade("write failed");
            applyToFallback(e);
        }
    }

    // From here on the run keeps its values in memory, starting from what
    // this connection sees (its own unflushed writes included).
    void degrade(const char* why, const char* detail = nullptr) {
        std::vector<StoreEntry> seen = entries();
        log(LogLevel::Warning, "store: %s on %s (%s); keeping settings in memory for this run", why,
            path_.c_str(), detail ? detail : sqlite3_errmsg(db_));
        if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
        fallback_ = createMemoryStore();
        for (const auto& entry : seen) applyToFallback(entry);
    }

    void applyToFallback(const StoreEntry& e) { putEntry(*fallback_, e); }

    bool stillAtItsPath() const {
        const FileIdentity now = identityOf(path_);
        return file_.known && now.known && now.device == file_.device && now.inode == file_.inode;
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    bool inTransaction_ = false;
    BusyBudget budget_;
    FileIdentity file_;
    std::unique_ptr<KeyValueStore> fallback_;
};

enum class OpenResult { Ok, NotADatabase, Unusable };

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool isCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

OpenResult openChecked(const std::string& path, sqlite3*& db, BusyBudget& budget) {
    db = nullptr;
    int rc = sqlite3_open_v2(plainPath(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return OpenResult::Unusable;
    sqlite3_extended_result_codes(db, 1);
    budget.install(db);

    // The check is the first thing that reads the file's pages.
    std::string verdict;
    rc = retryWhileBusy(budget, [&] { return queryText(db, "PRAGMA quick_check", verdict); });
    bool healthy = rc == SQLITE_OK && verdict == "ok";
    if (rc == SQLITE_OK && !healthy) rc = SQLITE_CORRUPT;
    if (!healthy) return isCorruption(rc) ? OpenResult::NotADatabase : OpenResult::Unusable;

    if (sqlite3_db_readonly(db, "main") == 1) return OpenResult::Unusable;
    // journal_mode answers with the mode it got; a store that cannot have
    // WAL cannot have our crash guarantees either.
    std::string mode;
    rc = retryWhileBusy(budget, [&] { return queryText(db, "PRAGMA journal_mode=WAL", mode); });
    if (rc != SQLITE_OK || mode != "wal") return isCorruption(rc) ? OpenResult::NotADatabase : OpenResult::Unusable;
    // The schema is written under an immediate write lock: a plain statement
    // would read first and, if another process wrote meanwhile, fail to
    // upgrade at once with "database is locked" instead of waiting.
    rc = retryWhileBusy(budget, [&] {
        int step = sqlite3_exec(db,
                                "PRAGMA synchronous=NORMAL;"
                                "BEGIN IMMEDIATE;"
                                "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, "
                                "type TEXT NOT NULL, value);"
                                "COMMIT;",
                                nullptr, nullptr, nullptr);
        if (step != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return step;
    });
    if (rc != SQLITE_OK) return isCorruption(rc) ? OpenResult::NotADatabase : OpenResult::Unusable;
    return OpenResult::Ok;
}

// Opens the file and makes sure it is a healthy store that can be written;
// `why` says what failed.
OpenResult openDatabase(const std::string& path, sqlite3*& db, BusyBudget& budget, std::string& why) {
    db = nullptr;
    OpenResult result = openChecked(path, db, budget);
    if (result != OpenResult::Ok)
        why = !db ? "out of memory" : sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : "the file is read-only";
    return result;
}

std::string corruptName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    struct stat st;
    // Two bad files in the same second must not overwrite each other.
    for (int n = 1; ::stat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Every row of the file's table into `memory`; false when the table could
// not be read to its end.
bool readAll(sqlite3* db, KeyValueStore& memory) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            StoreEntry e;
            if (readEntry(stmt, e)) putEntry(memory, e);
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Seeds a memory store with whatever can still be read from the file. A WAL
// file is read through its journal's index (the -shm file), which a
// read-only filesystem or a full disk may not let us make; there the file
// is read as one that nothing changes, which is what it then is (a journal
// left behind beside it is not read: without its index it cannot be).
std::unique_ptr<KeyValueStore> memoryFallback(const std::string& path, BusyBudget& budget) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        auto memory = createMemoryStore();
        sqlite3* db = nullptr;
        bool read = false;
        if (sqlite3_open_v2(uriFor(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            budget.install(db);
            read = readAll(db, *memory);
        }
        sqlite3_close(db);
        if (read) return memory;
    }
    return createMemoryStore();
}

std::unique_ptr<KeyValueStore> makeStore(const std::string& path, sqlite3* db, const BusyBudget& budget) {
    auto store = std::make_unique<SqliteStore>(path, db, budget, identityOf(path));
    if (!store->prepare()) return nullptr;
    return store;
}

}  // namespace

std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path) {
    if (path.empty()) {
        log(LogLevel::Warning, "store: no file to keep settings in; keeping them in memory for this run");
        return createMemoryStore();
    }
    // Opening a FIFO waits for a writer, a device is not ours to write: only
    // a plain file (or none yet) is opened. A folder is refused by SQLite.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        log(LogLevel::Warning, "store: %s is not a plain file; keeping settings in memory for this run", path.c_str());
        return createMemoryStore();
    }
    BusyBudget budget;
    sqlite3* db = nullptr;
    std::string why;
    OpenResult result = openDatabase(path, db, budget, why);
    if (result == OpenResult::NotADatabase) {
        sqlite3_close(db);
        db = nullptr;
        std::string aside = corruptName(path);
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            // The old journal belongs with the old file, not with the fresh one.
            std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
            std::remove((path + "-shm").c_str());
            log(LogLevel::Warning, "store: %s is not a readable database; moved it to %s and started afresh",
                path.c_str(), aside.c_str());
            result = openDatabase(path, db, budget, why);
        } else {
            log(LogLevel::Warning, "store: %s is not a readable database and cannot be moved aside; "
                "keeping settings in memory for this run", path.c_str());
            return createMemoryStore();
        }
    }
    if (result == OpenResult::Ok) {
        if (auto store = makeStore(path, db, budget)) return store;
        db = nullptr;  // owned and closed by the store that failed to prepare
    }
    if (db) sqlite3_close(db);
    log(LogLevel::Warning, "store: cannot open %s for writing (%s); keeping settings in memory for this run",
        path.c_str(), why.c_str());
    return memoryFallback(path, budget);
}

}  // namespace engine
