// A SQLite VFS for tests that wraps the default one and fails on request: files open read-only,
// or writes and syncs fail as on a full disk.
#pragma once

namespace px::testing {

struct VfsFaults {
    bool readOnly = false;  // the database file opens read-only (its folder stays writable)
    bool diskFull = false;  // every write, truncation and sync fails with SQLITE_FULL
};

// Registers the VFS (once) and returns its name; `faults` is read at each call.
const char* faultyVfs(VfsFaults* faults);

}  // namespace px::testing
