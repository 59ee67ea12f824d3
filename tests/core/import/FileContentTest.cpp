// The journal row of a stored file stands for exactly the bytes its result was
// read from, and a file written to while it was imported is stored once.

#include <QCryptographicHash>
#include <atomic>
#include <chrono>
#include <thread>

#include "BoxesShown.h"
#include "ImportFixture.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"

namespace {

QString jan() {
  return lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345"));
}

QString sha256Of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class FileContent : public ImportFixture {
 public:
  BatchCounts batch(const QStringList& paths) { return importBatch(db, paths, showingBoxes()); }

  // A result line, then `restBytes` bytes of other lines, dated as a result file.
  QByteArray writeLarge(const QString& name, qint64 restBytes) {
    QByteArray bytes = lines::cp1250(jan()) + "\r\n";
    while (bytes.size() < restBytes) bytes += "wiersz, ktorego import nie czyta\r\n";
    redate(writeBytes(name, bytes));
    return bytes;
  }
  // Dated as the result files the tests write.
  static void redate(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(QDateTime(QDate(2005, 3, 7), QTime(12, 0)), QFileDevice::FileModificationTime));
  }
  QByteArray copyBytes(const QString& name) {
    QFile f(file(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};

TEST_F(FileContent, TheJournalKeepsTheWholeFilesSha256AndSizeWhateverItsSize) {
  for (const qint64 size : {qint64(0), qint64(1) << 20, qint64(3) << 20}) {
    SCOPED_TRACE(size);
    const QByteArray bytes = writeLarge(QStringLiteral("duzy.txt"), size);
    raw.run(QStringLiteral("DELETE FROM audimo"));
    EXPECT_EQ(batch({file(QStringLiteral("duzy.txt"))}).imported, 1);
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT Rozmiar, SHA256 FROM journal ORDER BY Lp DESC LIMIT 1")),
              (QList<QVariantList>{{bytes.size(), sha256Of(bytes)}}));
  }
}

TEST_F(FileContent, ALargeFileStoredByAnEarlierVersionIsNotStoredAgain) {
  const QByteArray bytes = writeLarge(QStringLiteral("duzy.txt"), 3 << 20);
  const QString copy = file(QStringLiteral("kopia.txt"));
  ASSERT_TRUE(QFile::copy(file(QStringLiteral("duzy.txt")), copy));
  redate(copy);
  ASSERT_EQ(batch({file(QStringLiteral("duzy.txt"))}).imported, 1);
  // Earlier versions kept the digest of the 64 KiB chunk holding the first
  // line and of the next MiB.
  raw.run(QStringLiteral("UPDATE journal SET SHA256 = ?"), {sha256Of(bytes.first((1 << 20) + (64 << 10)))});
  const BatchCounts again = batch({copy});
  EXPECT_EQ(again.imported, 1);
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_EQ(rows("journal"), 1);
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(FileContent, AFileThatGrewAfterItsResultWasStoredIsNotStoredAgain) {
  const QByteArray bytes = writeLarge(QStringLiteral("jan.txt"), 0);
  ASSERT_EQ(batch({file(QStringLiteral("jan.txt"))}).imported, 1);
  // As if it was read before its program wrote its last lines: kept, then grown.
  writeLarge(QStringLiteral("jan.txt"), 5000);
  const QString other = write(QStringLiteral("inny.txt"), jan(), QDate(2005, 3, 8));  // another day: a new examination
  const BatchCounts again = batch({file(QStringLiteral("jan.txt")), other});
  // The grown file was stored from under this very name: stored before, not imported again.
  EXPECT_EQ(again.storedBefore, 1);
  EXPECT_EQ(again.imported, 1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, DataBad FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, QStringLiteral("2005-03-07")}, {2, QStringLiteral("2005-03-08")}}));
  EXPECT_FALSE(exists(QStringLiteral("jan.txt")));
  // Only the start matters: a file whose start differs is another file.
  QByteArray changed = bytes;
  changed[changed.indexOf("_104_") + 1] = '5';
  redate(writeBytes(QStringLiteral("zmieniony.txt"), changed + "dalszy wiersz\r\n"));
  EXPECT_EQ(batch({file(QStringLiteral("zmieniony.txt"))}).imported, 1);
  EXPECT_EQ(rows("audimo"), 3);
}

TEST_F(FileContent, AGrownFileIsKnownByTheBytesReadEvenWhenGoneBeforeItsStore) {
  writeLarge(QStringLiteral("jan.txt"), 0);
  ASSERT_EQ(batch({file(QStringLiteral("jan.txt"))}).imported, 1);
  writeLarge(QStringLiteral("jan.txt"), 5000);
  // Read, then taken by another import of the folder before this one stores it.
  const std::optional<ResultFileStart> start = readResultFileStart(file(QStringLiteral("jan.txt")));
  ASSERT_TRUE(start.has_value());
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("jan.txt"))));
  StoreOutcome store;
  EXPECT_EQ(importOneFile(db, *start, file(QStringLiteral("jan.txt")), nullptr, nullptr, &store),
            ImportResult::AlreadyStored);
  EXPECT_TRUE(store.stored);
  EXPECT_EQ(store.receipt.nr, 1);
  EXPECT_EQ(rows("audimo"), 1);
}

// Appends a line to a result file again and again until told to stop, as a
// screening program still writing it: each write dates the file anew.
class Appender {
 public:
  explicit Appender(const QString& path)
      : thread_([this, path] {
          QFile f(path);
          if (!f.open(QIODevice::Append)) return;
          while (!stop_) {
            f.write("dopisany wiersz\r\n");
            f.flush();
            ++appended_;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~Appender() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int appended() const { return appended_; }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> appended_ = 0;
  std::thread thread_;
};

TEST_F(FileContent, AFileWrittenToWhileTheBatchRunsIsStoredOnceInEveryRound) {
  constexpr int kRounds = 6;
  constexpr int kOthers = 300;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    for (const char* table : {"audimo", "visimo", "person", "journal"})
      raw.run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    for (int i = 0; i < kOthers; ++i)
      write(QStringLiteral("inne%1.txt").arg(i, 4, 10, QLatin1Char('0')),
            lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QString::number(90020250000LL + i)));
    // Listed in the middle of the others, so the batch meets it while it grows.
    // Dated now, as a file being written is, so its appends keep its day.
    const QString growing = write(QStringLiteral("inne0150a.txt"), jan());
    {
      QFile f(growing);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }
    {
      Appender appender(growing);
      const BatchCounts first = batch(resultFilesIn(results));
      appender.stop();
      EXPECT_EQ(first.bad, 0);
      EXPECT_GT(appender.appended(), 0);
    }
    const BatchCounts second = batch(resultFilesIn(results));
    EXPECT_EQ(second.bad, 0);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 1);
    EXPECT_EQ(rows("visimo"), kOthers);
    EXPECT_TRUE(resultFilesIn(results).isEmpty());
  }
}

}  // namespace
