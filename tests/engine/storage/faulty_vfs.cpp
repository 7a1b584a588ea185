/*
 * Wraps SQLite's default VFS so a test can make storage fail on demand. faultyVfs must run first:
 * it finds the real VFS, registers the wrapper and gives the name to open databases with. xOpen
 * then places a real file behind each wrapper file, and later calls on that file are forwarded to
 * it. The faults are shared by all files of this VFS: readOnly matters only while a file is being
 * opened, but diskFull is read at each write, truncation and sync, so a test can switch it under
 * an open database.
 */
#include "tests/engine/storage/faulty_vfs.h"

#include <sqlite3.h>

#include <cstring>

namespace px::testing {

namespace {

// Borrowed from the test, which must keep it alive while files of this VFS are in use. Null means
// no faults.
VfsFaults* gFaults = nullptr;
sqlite3_vfs* gReal = nullptr;

// SQLite allocates this block and passes it around as a sqlite3_file*, so base has to stay the
// first member for the casts to work.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->real;
}
bool full() {
    return gFaults && gFaults->diskFull;
}

// A real file without methods was never opened, so there is nothing to close.
int xClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, o);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    // Fails before the real file is touched, so no part of the data lands on disk. Reads and locks
    // still work while the disk is "full".
    if (full()) return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (full()) return SQLITE_FULL;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (full()) return SQLITE_FULL;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2 includes the shared-memory methods that WAL mode needs. The last two entries belong to
// version 3, memory-mapped reads, which SQLite does not call at this version.
const sqlite3_io_methods kMethods = {2,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     xShmMap,
                                     xShmLock,
                                     xShmBarrier,
                                     xShmUnmap,
                                     nullptr,
                                     nullptr};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultFile*>(f);
    // The real file starts right after the wrapper: on a 64-bit build FaultFile is two pointers,
    // so at byte 16.
    ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
    // Only the main database is affected; journal and WAL files keep their flags. CREATE goes
    // together with READWRITE, as a read-only open cannot create a file.
    if (gFaults && gFaults->readOnly && (flags & SQLITE_OPEN_MAIN_DB)) {
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        flags |= SQLITE_OPEN_READONLY;
    }
    int rc = gReal->xOpen(gReal, name, ff->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Copying the real
    // file's state closes it exactly when it needs closing.
    ff->base.pMethods = ff->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return gReal->xDelete(gReal, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    int rc = gReal->xAccess(gReal, name, flags, out);
    return rc;
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
int xRandomness(sqlite3_vfs*, int n, char* out) {
    return gReal->xRandomness(gReal, n, out);
}
int xSleep(sqlite3_vfs*, int us) {
    return gReal->xSleep(gReal, us);
}
int xCurrentTime(sqlite3_vfs*, double* t) {
    return gReal->xCurrentTime(gReal, t);
}
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return gReal->xGetLastError ? gReal->xGetLastError(gReal, n, out) : 0;
}

}  // namespace

const char* faultyVfs(VfsFaults* faults) {
    static sqlite3_vfs vfs;
    // Set on every call, outside the one-time block, so each test can bring its own faults.
    gFaults = faults;
    if (!gReal) {
        gReal = sqlite3_vfs_find(nullptr);
        std::memset(&vfs, 0, sizeof vfs);
        vfs.iVersion = 1;
        // Room for both files in SQLite's single allocation; without the second term the real VFS
        // would write past its end.
        vfs.szOsFile = int(sizeof(FaultFile)) + gReal->szOsFile;
        vfs.mxPathname = gReal->mxPathname;
        vfs.zName = "pebblox-faulty";
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = nullptr;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        // The 0 keeps the real VFS as the default, so databases opened without a VFS name see no
        // faults.
        sqlite3_vfs_register(&vfs, 0);
    }
    return vfs.zName;
}

}  // namespace px::testing
