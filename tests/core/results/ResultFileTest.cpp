/*
 * Checks how the start of a result file is read: its first line decoded from Windows-1250, its
 * date, its size and its digests, along with the refusal of anything that is not a readable
 * regular file. Most tests write exact bytes into a temporary folder, read them back through the
 * functions under test and compare with values worked out independently. Failures must come back
 * as an empty optional with a message, or as a fixed text or empty string where the function
 * returns plain text. A last test covers file names that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <atomic>
#include <chrono>
#include <thread>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "results/ResultFile.h"
#include "results/UnreadableNames.h"
#include "support/Platform.h"
#include "support/RawNames.h"
#include "support/TestEnvironment.h"

namespace {

struct LineCase {
  const char* name;
  QByteArray bytes;
  QString line;
};

// Windows-1250 bytes of "Łukasz Żółć Śliwa Ąę".
const QByteArray kPolishBytes("\xA3ukasz \xAF\xF3\xB3\xE6 \x8Cliwa \xA5\xEA");

// The NUL row gives its lengths explicitly, because a plain literal would end at the NUL: 9 bytes
// go in, and the 7 characters before the LF come out.
const LineCase kLineCases[] = {
    {"LF", "KS_1_2\nsecond line\n", QStringLiteral("KS_1_2")},
    {"CR LF", "KS_1_2\r\nsecond line\r\n", QStringLiteral("KS_1_2")},
    {"CR", "KS_1_2\rsecond line\r", QStringLiteral("KS_1_2")},
    {"LF CR", "KS_1_2\n\rsecond", QStringLiteral("KS_1_2")},
    {"no line end", "KW_105_3_", QStringLiteral("KW_105_3_")},
    {"empty file", "", QString()},
    {"empty first line", "\r\nKS_1_2\r\n", QString()},
    {"only a line end", "\n", QString()},
    {"Windows-1250 letters", kPolishBytes + "\r\n", QStringLiteral("Łukasz Żółć Śliwa Ąę")},
    {"tab, semicolon and NUL kept", QByteArray("a\tb;c\0d\ne", 9), QString::fromUtf16(u"a\tb;c\0d", 7)},
};

class ResultFileTest : public ::testing::Test {
 protected:
  // Writing to the same name again replaces the content, which the loops over cases rely on. Each
  // test gets its own fixture, and so its own folder.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = env_.root() + u'/' + name;
    TestEnvironment::writeFile(path, bytes);
    return path;
  }
  TestEnvironment env_;
};

TEST_F(ResultFileTest, FirstLineEndsAtCrLfLfOrCr) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const QString path = write(QStringLiteral("wynik.txt"), c.bytes);
    QString error;
    const std::optional<QString> line = readFirstLine(path, &error);
    // An empty first line is a success with an empty string; only a failure gives no value. The
    // check therefore has to be on the optional, not on the text.
    ASSERT_TRUE(line.has_value()) << error.toStdString();
    EXPECT_EQ(*line, c.line);
  }
}

TEST_F(ResultFileTest, EveryByteDecodesToOneCharacter) {
  // Positions in a result line count bytes, so the decoding must keep one
  // character per byte, the bytes Windows-1250 leaves undefined included.
  QByteArray bytes;
  // Leaves out CR (13) and LF (10), which would end the line, so 254 bytes are written. A byte
  // above 13 is then found two places before its own value: 'A' is 65 and stands at 63.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes.append(static_cast<char>(b));
  const std::optional<QString> line = readFirstLine(write(QStringLiteral("all.txt"), bytes));
  ASSERT_TRUE(line.has_value());
  ASSERT_EQ(line->size(), bytes.size());
  EXPECT_EQ(line->at('A' - 2), u'A');
  EXPECT_EQ(line->at(0x8C - 2), QChar(u'Ś'));  // two line-end bytes lie below 0x8C
  EXPECT_EQ(line->at(0xB3 - 2), QChar(u'ł'));
  EXPECT_EQ(line->at(0x80 - 2), QChar(u'€'));
}

TEST_F(ResultFileTest, LongLinesAreReadAcrossChunksUpToTheBound) {
  // More than three chunks of 64 KiB (196,608 bytes), so the line has to be joined from several
  // reads.
  const QByteArray longLine(200'000, 'a');
  std::optional<QString> line = readFirstLine(write(QStringLiteral("long.txt"), longLine + "\r\nnext"));
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), longLine.size());

  // Exactly the bound and no line end: reaching the end of the file there is still a whole line.
  // One byte more, as in over.txt, is refused.
  const QByteArray atBound(kMaxFirstLineBytes, 'b');
  line = readFirstLine(write(QStringLiteral("bound.txt"), atBound));
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), kMaxFirstLineBytes);

  QString error;
  EXPECT_FALSE(readFirstLine(write(QStringLiteral("over.txt"), atBound + "b\n"), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
}

TEST(ResultDevice, BoundCountsTheBytesBeforeTheLineEnd) {
  struct Case {
    QByteArray bytes;
    bool ok;
  };
  // With a bound of 10, the third case is 12 bytes long and still passes, since CR and LF are not
  // counted; an eleventh digit fails with or without a line end.
  const Case cases[] = {
      {"0123456789", true},   {"0123456789\n", true},   {"0123456789\r\n", true},
      {"01234567890", false}, {"01234567890\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toStdString());
    QBuffer buffer;
    buffer.setData(c.bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<QString> line = readFirstLine(buffer, &error, 10);
    ASSERT_EQ(line.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*line, QStringLiteral("0123456789"));
    } else {
      EXPECT_FALSE(error.isEmpty());
    }
  }
}

TEST(ResultDevice, DevicesAreRefusedWithoutReading) {
  // /dev/zero never ends and /dev/tty may wait for a keyboard: neither is read.
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    // Skips a device this system does not have, where the message would be about a missing file
    // instead.
    if (!QFile::exists(QLatin1String(device))) continue;
    QString error;
    EXPECT_FALSE(readFirstLine(QLatin1String(device), &error).has_value()) << device;
    // The exact text matters: /dev/null would otherwise read as an empty file, so the refusal must
    // come from the kind of file and not from its content.
    EXPECT_EQ(error, QStringLiteral("nie można otworzyć pliku: to nie jest zwykły plik")) << device;
    EXPECT_FALSE(readResultFileStart(QLatin1String(device)).has_value()) << device;
  }
}

TEST_F(ResultFileTest, AFifoIsRefusedAtOnceEvenThroughALink) {
  const QString fifo = env_.root() + QStringLiteral("/fifo.txt");
  // Also non-zero when the mkfifo program cannot be started, so systems without it skip the test.
  if (QProcess::execute(QStringLiteral("mkfifo"), {fifo}) != 0) GTEST_SKIP() << "no FIFOs here";
  const QString link = env_.root() + QStringLiteral("/link.txt");
  ASSERT_TRUE(QFile::link(fifo, link));
  // Opening a FIFO for reading would wait for a writer: run in a child that
  // is killed when it hangs, so a hang shows as a failure, not a stuck suite.
  for (const QString& path : {fifo, link}) {
    QString error;
    // Atomic because this thread polls it while the reader may be setting it. The error text has
    // no such protection and is looked at only after join.
    std::atomic<bool> done = false;
    std::thread reader([&] {
      readFirstLine(path, &error);
      done = true;
    });
    // Waits at most 500 times 10 ms, about five seconds, and stops as soon as the reader is done.
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
      // Unblock the reader by opening the other end, then fail.
      QFile writer(fifo);
      writer.open(QIODevice::WriteOnly);
      // The thread must be joined before FAIL returns from the test, because destroying a joinable
      // std::thread ends the whole program.
      reader.join();
      FAIL() << "reading " << path.toStdString() << " waited for a writer";
    }
    reader.join();
    EXPECT_EQ(error, QStringLiteral("nie można otworzyć pliku: to nie jest zwykły plik")) << path.toStdString();
  }
}

TEST_F(ResultFileTest, HugeSparseFileIsRefusedWithoutReadingItWhole) {
  QFile file(env_.root() + QStringLiteral("/huge.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file reads as zero bytes with no line end, so the first line would be as long as the file
  // and exceeds the bound. A file system that cannot make such a file skips the test.
  if (!file.resize(qint64{1} << 30)) GTEST_SKIP() << "cannot make a 1 GB sparse file here";
  file.close();
  QString error;
  EXPECT_FALSE(readFirstLine(file.fileName(), &error).has_value());
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ResultFileTest, UnreadableFilesGiveAnError) {
  const QString missing = env_.root() + QStringLiteral("/brak.txt");
  // A folder whose name ends like a result file's, so the name alone must not be enough.
  const QString folder = env_.makeDir(QStringLiteral("folder.txt"));
  for (const QString& path : {missing, folder, QString()}) {
    SCOPED_TRACE(path.toStdString());
    QString error;
    EXPECT_FALSE(readFirstLine(path, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readFirstLine(path).has_value()) << "the error text is optional";
    QString startError;
    EXPECT_FALSE(readResultFileStart(path, &startError).has_value());
    EXPECT_FALSE(startError.isEmpty());
  }
}

TEST_F(ResultFileTest, DateTextIsTheLocalDateOfTheLastModification) {
  struct Case {
    QDate date;
    const char* text;
  };
  // Single-digit months and days show that the text is padded with zeros, and the first and last
  // day of a year would reveal a shift of one day as a wrong year.
  const Case cases[] = {
      {QDate(2005, 3, 7), "2005-03-07"},
      {QDate(2005, 1, 1), "2005-01-01"},
      {QDate(2024, 12, 31), "2024-12-31"},
      {QDate(1999, 10, 5), "1999-10-05"},
      // The days summer time begins and ends in Poland.
      {QDate(2024, 3, 31), "2024-03-31"},
      {QDate(2024, 10, 27), "2024-10-27"},
  };
  const QString path = write(QStringLiteral("data.txt"), "KS_1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The file time can only be set through an open file. The same file is given a new date in
    // each round, so a date remembered from an earlier round would fail.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Late in the local day, so a reading in UTC would often give the next day.
    ASSERT_TRUE(file.setFileTime(QDateTime(c.date, QTime(23, 30)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(fileDateText(path), QLatin1String(c.text));
    // Read together with the first line, from the one opening of the file.
    const std::optional<ResultFileStart> start = readResultFileStart(path);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->firstLine, QStringLiteral("KS_1"));
    EXPECT_EQ(start->dateText, QLatin1String(c.text));
  }
}

TEST_F(ResultFileTest, DateTextOfAFileThatCannotBeOpenedIsERROR) {
  // The function returns plain text, so the word ERROR is the only sign of failure a caller gets.
  EXPECT_EQ(fileDateText(env_.root() + QStringLiteral("/brak.txt")), QStringLiteral("ERROR"));
  EXPECT_EQ(fileDateText(env_.makeDir(QStringLiteral("folder.txt"))), QStringLiteral("ERROR"));
  EXPECT_EQ(fileDateText(QString()), QStringLiteral("ERROR"));
}

}  // namespace

namespace {

// A result line, then `bytes` bytes of other lines.
QByteArray lineAndRest(qint64 lineBytes, qint64 restBytes) {
  QByteArray bytes(lineBytes, 'k');
  bytes += "\r\n";
  // Runs through the alphabet, with every 81st byte an LF: at i = 80 the letter's offset 2 is
  // cancelled and '\n' remains. The pattern repeats only after 26 * 81 = 2106 bytes, which does
  // not divide 64 KiB, so neighbouring chunks differ and one skipped or hashed twice changes the
  // digest.
  for (qint64 i = 0; i < restBytes; ++i) bytes += char('a' + i % 26 + (i % 81 == 80 ? '\n' - 'a' - i % 26 : 0));
  return bytes;
}

TEST_F(ResultFileTest, TheDigestAndSizeAreThoseOfTheWholeFileWhateverItsSize) {
  const struct {
    const char* name;
    qint64 line, rest;
  } cases[] = {
      {"a result line alone", 200, 0},
      {"one chunk", 200, 64 * 1024 - 203},
      {"just over a chunk", 200, 64 * 1024},
      {"a mebibyte and a chunk", 200, (1 << 20) + 64 * 1024},
      {"over three mebibytes", 200, 3 * (1 << 20) + 17},
      {"a long first line, then three mebibytes", 300 * 1024, 3 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = lineAndRest(c.line, c.rest);
    const QString path = write(QStringLiteral("duzy.txt"), bytes);
    const std::optional<ResultFileStart> start = readResultFileStart(path);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->firstLine.size(), c.line);
    EXPECT_EQ(start->size, bytes.size());
    // The expected digest is taken over all the bytes in one go, so it does not depend on how the
    // reader divides the file.
    EXPECT_EQ(start->sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(sha256OfStart(path, bytes.size()), start->sha256);
  }
}

TEST_F(ResultFileTest, TheDigestEarlierVersionsKeptOfALargeFileIsGivenBeside) {
  // They hashed the 64 KiB chunks up to the first line's end, then 1 MiB more.
  const struct {
    const char* name;
    qint64 line, rest, hashed;  // hashed: -1 for the whole file
  } cases[] = {
      {"small", 200, 1000, -1},
      {"just within", 200, (1 << 20) + 64 * 1024 - 202, -1},
      {"a byte over", 200, (1 << 20) + 64 * 1024 - 201, (1 << 20) + 64 * 1024},
      {"three mebibytes", 200, 3 << 20, (1 << 20) + 64 * 1024},
      {"a line over two chunks", 100 * 1024, 3 << 20, (1 << 20) + 2 * 64 * 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = lineAndRest(c.line, c.rest);
    const std::optional<ResultFileStart> start = readResultFileStart(write(QStringLiteral("duzy.txt"), bytes));
    ASSERT_TRUE(start.has_value());
    if (c.hashed < 0) {
      // Empty when the earlier way of hashing would have covered the whole file, since that digest
      // would equal sha256.
      EXPECT_TRUE(start->earlierSha256.isEmpty());
      continue;
    }
    EXPECT_EQ(start->earlierSha256,
              QString::fromLatin1(QCryptographicHash::hash(bytes.first(c.hashed), QCryptographicHash::Sha256).toHex()));
    EXPECT_NE(start->earlierSha256, start->sha256);
  }
}

TEST_F(ResultFileTest, TheStartOfAFileIsHashedOnlyWhenItHasThatManyBytes) {
  const QByteArray bytes = lineAndRest(200, 5000);
  const QString path = write(QStringLiteral("wynik.txt"), bytes);
  // Zero is a valid length: the digest of no bytes is still 64 hex digits, so it differs from the
  // empty string that marks a failure. 202 ends just after the first line's CR LF.
  for (const qint64 n : {qint64(0), qint64(1), qint64(202), bytes.size()})
    EXPECT_EQ(sha256OfStart(path, n),
              QString::fromLatin1(QCryptographicHash::hash(bytes.first(n), QCryptographicHash::Sha256).toHex()))
        << n;
  // One byte more than the file has must give nothing, not the digest of the shorter content.
  EXPECT_TRUE(sha256OfStart(path, bytes.size() + 1).isEmpty());
  EXPECT_TRUE(sha256OfStart(env_.root() + QStringLiteral("/brak.txt"), 1).isEmpty());
}

}  // namespace

namespace {

TEST_F(ResultFileTest, ResultFilesWhoseNamesAreNotUtf8AreListedWithTheirOddBytesShown) {
  SKIP_ON_WINDOWS("Windows names are UTF-16");
  const QString folder = env_.makeDir(QStringLiteral("nazwy"));
  // The upper-case .TXT must be listed and the .doc must not. That name's literal is in two pieces
  // because the d after \xF3 would otherwise be read as another hex digit.
  const struct {
    QByteArray name;
    const char* shown;  // empty: not listed
  } cases[] = {
      {"z\xFF\xFEzly.txt", "z\\xFF\\xFEzly.txt"},
      {"\xA3\xF3"
       "d\xBC.TXT",
       "\\xA3\\xF3d\\xBC.TXT"},                     // Windows-1250 letters
      {"zó\xB3w.txt", "zó\\xB3w.txt"},              // UTF-8 letters kept
      {"\xC0\xAF.txt", "\\xC0\\xAF.txt"},           // an overlong form is no UTF-8
      {"\xED\xA0\x80.txt", "\\xED\\xA0\\x80.txt"},  // nor a surrogate
      {"dobry.txt", ""},
      {"zółw.txt", ""},
      {"z\xFF.doc", ""},
  };
  // The names are written as raw bytes, since a QString path could not carry bytes that are not
  // UTF-8.
  for (const auto& c : cases) ASSERT_TRUE(writeRawName(folder, c.name, "KS_1\r\n"));
  // Qt cannot list them to remove the test's folder.
  const auto removeRaw = qScopeGuard([&] {
    for (const auto& c : cases) removeRawName(folder, c.name);
  });
  // A folder with a fitting ending, which must not appear among the files.
  ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8("x.txt")));
  QStringList expected;
  for (const auto& c : cases)
    if (*c.shown != '\0') expected << folder + u'/' + QString::fromUtf8(c.shown);
  expected.sort();
  QStringList listed = resultFilesWithUnreadableNames(folder);
  // Both lists are sorted because the order in which a folder's entries come is not fixed.
  listed.sort();
  EXPECT_EQ(listed, expected);
  // Qt's own listing leaves them out, which is why they are looked for.
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files),
            (QStringList{QStringLiteral("dobry.txt"), QString::fromUtf8("zółw.txt")}));
}

}  // namespace
