#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

// A disk that fills up, under every database file opened while the object
// lives: the engine's default file system with writes that fail as on a full
// disk (SQLITE_FULL, as the engine reports ENOSPC) once `bytesLeft` bytes
// more have been written. Registered as the default, so it is what the
// program's connections opened meanwhile write through. It can also do
// something of a test's the moment the engine next writes a write-ahead log,
// which it does when a transaction commits.
class FillingDisk {
 public:
  explicit FillingDisk(long long bytesLeft = std::numeric_limits<long long>::max()) {
    left() = bytesLeft;
    if (real() == nullptr) {
      real() = sqlite3_vfs_find(nullptr);
      shim() = *real();
      shim().zName = "orbanta-filling-disk";
      shim().szOsFile = int(sizeof(File)) + real()->szOsFile;
      shim().xOpen = &open;
    }
    sqlite3_vfs_register(&shim(), 1);
  }
  // Connections still open go on writing through it, with room to spare.
  ~FillingDisk() {
    left() = std::numeric_limits<long long>::max();
    logWrite() = {};
    sqlite3_vfs_unregister(&shim());
    sqlite3_vfs_register(real(), 1);
  }
  FillingDisk(const FillingDisk&) = delete;
  FillingDisk& operator=(const FillingDisk&) = delete;

  // From now on `bytes` more can be written (0: the disk is full).
  void setBytesLeft(long long bytes) { left() = bytes; }
  // Runs `action` once, just before the next write into a write-ahead log.
  void atNextLogWrite(std::function<void()> action) { logWrite() = std::move(action); }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the engine's file, right behind this one
    bool log;            // a write-ahead log
  };

  static std::atomic<long long>& left() {
    static std::atomic<long long> bytes{0};
    return bytes;
  }
  static std::function<void()>& logWrite() {
    static std::function<void()> action;
    return action;
  }
  // Kept for the program's life: a connection opened through it keeps it.
  static sqlite3_vfs& shim() {
    static sqlite3_vfs vfs;
    return vfs;
  }
  static sqlite3_vfs*& real() {
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
  }
  static sqlite3_file* of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (reinterpret_cast<File*>(f)->log && logWrite()) std::exchange(logWrite(), {})();
    if (left().fetch_sub(amount) < amount) {
      left() = 0;
      return SQLITE_FULL;
    }
    return of(f)->pMethods->xWrite(of(f), data, amount, offset);
  }
  static int close(sqlite3_file* f) { return of(f)->pMethods->xClose(of(f)); }
  static int read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return of(f)->pMethods->xRead(of(f), data, amount, offset);
  }
  static int truncate(sqlite3_file* f, sqlite3_int64 size) { return of(f)->pMethods->xTruncate(of(f), size); }
  static int sync(sqlite3_file* f, int flags) { return of(f)->pMethods->xSync(of(f), flags); }
  static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return of(f)->pMethods->xFileSize(of(f), size); }
  static int lock(sqlite3_file* f, int level) { return of(f)->pMethods->xLock(of(f), level); }
  static int unlock(sqlite3_file* f, int level) { return of(f)->pMethods->xUnlock(of(f), level); }
  static int checkReserved(sqlite3_file* f, int* out) { return of(f)->pMethods->xCheckReservedLock(of(f), out); }
  static int control(sqlite3_file* f, int op, void* arg) { return of(f)->pMethods->xFileControl(of(f), op, arg); }
  static int sectorSize(sqlite3_file* f) { return of(f)->pMethods->xSectorSize(of(f)); }
  static int characteristics(sqlite3_file* f) { return of(f)->pMethods->xDeviceCharacteristics(of(f)); }
  static int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
    return of(f)->pMethods->xShmMap(of(f), region, size, extend, p);
  }
  static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->pMethods->xShmLock(of(f), offset, n, flags);
  }
  static void shmBarrier(sqlite3_file* f) { of(f)->pMethods->xShmBarrier(of(f)); }
  static int shmUnmap(sqlite3_file* f, int deleteFlag) { return of(f)->pMethods->xShmUnmap(of(f), deleteFlag); }

  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    static const sqlite3_io_methods methods = {
        2,        close,         read,    write,      truncate,        sync,   fileSize, lock,
        unlock,   checkReserved, control, sectorSize, characteristics, shmMap, shmLock,  shmBarrier,
        shmUnmap, nullptr,       nullptr};
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    file->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
    // A file the engine could not open has no methods to forward to.
    if (file->real->pMethods != nullptr) file->base.pMethods = &methods;
    return rc;
  }
};
