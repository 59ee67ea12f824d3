#pragma once

#include <QString>
#include <stdexcept>

// Raised by every database operation that fails; callers that must answer
// success or failure catch it and turn it into their own message.
class DbError : public std::runtime_error {
 public:
  // `engineCode` is the program's code of the failure: the file engine's
  // primary result code (5 busy, 11 corrupt, 26 not a database, ...), into
  // which the server's states are translated, or one of the server's own
  // below; 0 when the failure is the program's own.
  explicit DbError(const QString& message, int engineCode = 0)
      : std::runtime_error(message.toStdString()), code_(engineCode) {}
  static constexpr int kBusy = 5;
  static constexpr int kReadOnly = 8;
  static constexpr int kIoError = 10;
  static constexpr int kFull = 13;
  // The server ended the transaction to resolve a deadlock or a conflict of
  // serialization: the same work, done again, succeeds.
  static constexpr int kAborted = 1001;
  // The connection to the server is gone.
  static constexpr int kConnectionLost = 1002;
  // Another station is storing a result of the same person: the store waits
  // for it holding nothing (see waitForPerson).
  static constexpr int kPersonBusy = 1003;
  // The server lacks a resource other than disk space (memory, its lock
  // table, connections): it refuses work, but the disk is not full.
  static constexpr int kNoResources = 1004;

  QString message() const { return QString::fromUtf8(what()); }
  int engineCode() const { return code_; }
  // The engine refused because another program holds the database.
  bool isLocked() const { return code_ == 5 || code_ == 6; }
  // The database as a whole takes no writes now (locked past the wait,
  // read-only, full, failing, damaged): any further write would fail alike.
  bool isRefusal() const { return isRefusalCode(code_); }
  // The server undid the transaction; doing it again is expected to succeed.
  bool isAborted() const { return code_ == kAborted; }
  static bool isRefusalCode(int code) {
    switch (code) {
      case 5:   // busy
      case 6:   // locked
      case 8:   // read-only
      case 10:  // I/O error
      case 11:  // corrupt
      case 13:  // full
      case 14:  // cannot open
      case 26:  // not a database
      case kConnectionLost:
      case kNoResources:
        return true;
      default:
        return false;
    }
  }

 private:
  int code_;
};
