// A disk whose flushes can be made to fail: an SQLite VFS over the real one that passes every
// call through, except that while `failFlushes` is set each sync answers an I/O error. It is
// the default VFS while it lives, so the file service under test runs on it unchanged.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace t4::testing {

// Must be created before the database is opened, since SQLite picks the default VFS at open, and
// must outlive the files opened through it, since each one points back here.
class FailingDisk {
 public:
  FailingDisk() : real_(sqlite3_vfs_find(nullptr)) {
    // Starting from a copy keeps the real functions for calls such as xDelete and xAccess; only
    // xOpen is replaced.
    vfs_ = *real_;
    vfs_.zName = "t4-failing-disk";
    // SQLite allocates this many bytes for each file, so there must be room for our File and the
    // real VFS's own state behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &open;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("vfs");
  }
  ~FailingDisk() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering again with 1 makes the real VFS the default once more.
    sqlite3_vfs_register(real_, 1);
  }
  // SQLite holds the address of vfs_, and pAppData holds `this`, so the object must not be copied.
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // Read at each sync, so it can be switched while a file is open.
  bool failFlushes = false;

 private:
  struct File {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer that is cast to File.
    sqlite3_file base;
    FailingDisk* disk;
    sqlite3_file* real;  // the real VFS's file, right after this one
  };

  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
    auto* disk = static_cast<FailingDisk*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    file->disk = disk;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = disk->real_->xOpen(disk->real_, name, file->real, flags, out);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it is set only
    // when the real open set its own.
    file->base.pMethods = file->real->pMethods ? &Methods : nullptr;
    return rc;
  }

  static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
  static int read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xRead(real(f), b, n, at);
  }
  static int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    return real(f)->pMethods->xWrite(real(f), b, n, at);
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
  }
  static int sync(sqlite3_file* f, int flags) {
    // Returns before the real sync, while earlier writes have already gone through to the real
    // file.
    if (reinterpret_cast<File*>(f)->disk->failFlushes) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
  }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
  }
  static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
  static int unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
  }
  static int checkReservedLock(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
  }
  static int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
  }
  static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
  static int deviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
  }
  static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
  }
  static int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), at, n, out);
  }
  static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), at, p);
  }

  // Version 3 tells SQLite that the shared-memory and fetch entries are present. The forwarders
  // call the real method of the same name unconditionally, so the real table needs them too.
  static constexpr sqlite3_io_methods Methods = {
      3,
      &close,
      &read,
      &write,
      &truncate,
      &sync,
      &fileSize,
      &lock,
      &unlock,
      &checkReservedLock,
      &fileControl,
      &sectorSize,
      &deviceCharacteristics,
      &shmMap,
      &shmLock,
      &shmBarrier,
      &shmUnmap,
      &fetch,
      &unfetch,
  };

  sqlite3_vfs* real_;
  sqlite3_vfs vfs_{};
};

}  // namespace t4::testing
