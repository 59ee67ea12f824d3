#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <ostream>

// A second, independent connection to a database file, for looking at what
// the program wrote and for holding locks the way another program would.
class RawDb {
 public:
  explicit RawDb(const QString& path);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs a statement; fails the test when it fails.
  QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  // Runs a statement; fails the test, naming the statement, when it fails.
  void run(const QString& sql, const QVariantList& values = {});
  // Runs a statement and answers whether it succeeded.
  bool tryExec(const QString& sql, const QVariantList& values = {});
  // The first value of a statement's first row; none when it fails (a
  // database another program holds at that moment).
  std::optional<QVariant> tryValue(const QString& sql);

 private:
  QString name_;
  QSqlDatabase db_;
};

// Every file in `dir` with its size and content, to show nothing changed.
QString snapshotFolder(const QString& dir);

// Lets test failures show values instead of bytes.
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isNull() ? std::string("<null>") : v.toString().toStdString());
}
