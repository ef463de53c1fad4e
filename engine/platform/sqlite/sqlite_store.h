// The persisted key-value store on SQLite.
//
// One table (key, type, value) in a WAL database with synchronous=NORMAL.
// Writes go into a write transaction that the first write opens and `flush`
// commits, so each flush is one atomic commit and a process killed in the
// middle leaves the last flushed state. Several processes may share the file:
// reads always go to the database, and a writer waits for the other's write
// lock instead of overwriting what it flushed (for a few seconds over the
// whole run; then the run's settings live in memory).
#pragma once

#include <memory>
#include <string>

#include "engine/core/store.h"

namespace engine {

// Never fails: a file that is not a readable database is moved aside to
// "<path>.corrupt-YYYYMMDD-HHMMSS" and a fresh one started; a file that cannot
// be opened or written at all (a read-only filesystem, a full disk, another
// process's lock held too long) gives a memory store holding what could be
// read from it; a FIFO, device or socket at `path` is never opened. Each case
// writes one log line. `path` is a file name, never an SQLite URI.
std::unique_ptr<KeyValueStore> openSqliteStore(const std::string& path);

}  // namespace engine
