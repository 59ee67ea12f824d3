/*
 * Checks which targets a document may be written to, so that an export cannot destroy the
 * database, a waiting result file or a document of another kind. outputRefusal answers with an
 * empty string for an allowed target and otherwise with a reason that names the path;
 * writeDocumentFile is then tested to obey the same rules. The fixture fills a temporary folder
 * before each test, and the tables pick their targets from it by name through at().
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "reports/OutputTarget.h"
#include "reports/PagePainter.h"

using namespace reports;

namespace {

// Returns void because ASSERT needs it. A failed ASSERT leaves this helper but not its caller,
// which runs on with the failure recorded. The file is closed on return, so the bytes are there
// for the next reader.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The substitute text differs from what the tests write, so an unreadable file cannot pass for an
// empty one.
QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A folder with a database (its -wal there, its -shm and -journal not yet),
// a result file waiting for import and the other things a name may stand for.
class OutputTargetCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    write(db, "SQLite format 3");
    write(db + QStringLiteral("-wal"), "");
    write(at("wynik.txt"), "AUDIMO 1.0;ZZ;Zenon;Zając");
    write(at("stary.pdf"), "%PDF-1.4 earlier");
    // Begins with the UTF-8 byte order mark. wynik.txt has semicolons as well but no such mark,
    // and is refused as CSV.
    write(at("stara.csv"), "\xEF\xBB\xBFId;Imie\r\n");
    write(at("pusty.pdf"), "");
    // The literal holds a NUL: its length is its size, not where strlen stops.
    write(at("stary.xlsx"), QByteArrayLiteral("PK\x03\x04\x14\x00 earlier"));
    write(at("udawany.xlsx"), "PK but not an archive");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(db, at("link.pdf")));
    ASSERT_TRUE(QFile::link(db + QStringLiteral("-journal"), at("journal-link.pdf")));  // leads to no file yet
    ASSERT_TRUE(QFile::link(dir.path(), at("same-folder")));
    // A link can be made before its target exists, which is what lets the two point at each other.
    ASSERT_TRUE(QFile::link(at("circle-b"), at("circle-a")));
    ASSERT_TRUE(QFile::link(at("circle-a"), at("circle-b")));
    // Qt has no call that makes a FIFO. execute returns a negative number when the command cannot
    // be started, so hasFifo then stays false.
    hasFifo = QProcess::execute(QStringLiteral("mkfifo"), {at("fifo.pdf")}) == 0;
    ASSERT_TRUE(QFile::link(at("fifo.pdf"), at("fifo-link.pdf")));
  }

  QString at(const char* name) const { return dir.filePath(QLatin1String(name)); }

  QTemporaryDir dir;
  bool hasFifo = false;  // not where there are no FIFOs
  // Must stay declared after dir: members are initialized in order of declaration, and this one
  // asks dir for its path.
  QString db = dir.filePath(QStringLiteral("orbanta.sqlite"));
};

TEST_F(OutputTargetCheck, RefusesEveryTargetThatWouldLoseData) {
  const struct {
    const char* name;
    DocumentKind kind;
    const char16_t* why;
  } cases[] = {
      {"orbanta.sqlite", DocumentKind::Pdf, u"bazy danych"},
      {"link.pdf", DocumentKind::Pdf, u"bazy danych"},
      {"orbanta.sqlite-wal", DocumentKind::Csv, u"bazy danych"},
      {"orbanta.sqlite-shm", DocumentKind::Pdf, u"bazy danych"},  // not there yet: known by its name
      {"journal-link.pdf", DocumentKind::Pdf, u"bazy danych"},
      {"same-folder/orbanta.sqlite", DocumentKind::Csv, u"bazy danych"},
      {"same-folder/orbanta.sqlite-journal", DocumentKind::Csv, u"bazy danych"},
      {"wynik.txt", DocumentKind::Pdf, u"nie jest plikiem PDF"},
      {"wynik.txt", DocumentKind::Csv, u"nie jest plikiem CSV"},
      {"stary.pdf", DocumentKind::Csv, u"nie jest plikiem CSV"},
      {"stara.csv", DocumentKind::Pdf, u"nie jest plikiem PDF"},
      {"wynik.txt", DocumentKind::Xlsx, u"nie jest arkuszem XLSX"},
      {"stara.csv", DocumentKind::Xlsx, u"nie jest arkuszem XLSX"},
      {"udawany.xlsx", DocumentKind::Xlsx, u"nie jest arkuszem XLSX"},
      {"stary.xlsx", DocumentKind::Csv, u"nie jest plikiem CSV"},
      {"orbanta.sqlite", DocumentKind::Xlsx, u"bazy danych"},
      {"fifo.pdf", DocumentKind::Pdf, u"nie jest zwykłym plikiem"},
      {"fifo-link.pdf", DocumentKind::Pdf, u"nie jest zwykłym plikiem"},
      {"folder", DocumentKind::Pdf, u"folder"},
      {"circle-a", DocumentKind::Pdf, u"w koło"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = at(c.name);
    // Without a FIFO these names would stand for files that do not exist, so there would be
    // nothing to refuse.
    if (QString::fromLatin1(c.name).startsWith(QLatin1String("fifo")) && !hasFifo) continue;
#ifdef Q_OS_WIN
    // QFile::link makes shortcut files there, not links the system follows.
    if (QRegularExpression(QStringLiteral("link|same-folder|circle")).match(QLatin1String(c.name)).hasMatch()) continue;
#endif
    const QString why = outputRefusal({path, c.kind, db});
    EXPECT_TRUE(why.contains(QString::fromUtf16(c.why))) << why.toStdString();
    // The reason names the path the caller gave, not the place a link leads to.
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
  }
#ifndef Q_OS_WIN
  const QString device = outputRefusal({QStringLiteral("/dev/null"), DocumentKind::Csv, db});
  EXPECT_TRUE(device.contains(QStringLiteral("nie jest zwykłym plikiem"))) << device.toStdString();
#endif
}

TEST_F(OutputTargetCheck, AllowsANewFileAnEmptyOneAndADocumentOfTheSameKind) {
  const struct {
    const char* name;
    DocumentKind kind;
  } cases[] = {
      {"nowy.pdf", DocumentKind::Pdf},           {"pusty.pdf", DocumentKind::Pdf},
      {"pusty.pdf", DocumentKind::Csv},          {"stary.pdf", DocumentKind::Pdf},
      {"stara.csv", DocumentKind::Csv},          {"folder/nowa.csv", DocumentKind::Csv},
      {"orbanta.sqlite.pdf", DocumentKind::Pdf}, {"stary.xlsx", DocumentKind::Xlsx},
      {"pusty.pdf", DocumentKind::Xlsx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outputRefusal({at(c.name), c.kind, db}), QString());
  }
  // Without a database file (a server database), only the kind counts.
  EXPECT_TRUE(outputRefusal({db, DocumentKind::Pdf, QStringLiteral("postgresql://orbanta@db/orbanta")})
                  .contains(QStringLiteral("nie jest plikiem PDF")));
  EXPECT_EQ(outputRefusal({at("stary.pdf"), DocumentKind::Pdf, QString()}), QString());
}

TEST_F(OutputTargetCheck, ARefusedTargetIsNotWrittenAndAnAllowedOneIsReplacedWhole) {
  for (const char* name : {"orbanta.sqlite", "link.pdf", "wynik.txt", "fifo.pdf"}) {
    SCOPED_TRACE(name);
    if (QLatin1String(name) == QLatin1String("fifo.pdf") && !hasFifo) continue;
    const QString path = at(name);
    // Opening a FIFO for reading waits for a writer and would hang the test. The empty value also
    // skips the comparison below.
    const QByteArray before = QLatin1String(name) == QLatin1String("fifo.pdf") ? QByteArray() : read(path);
    QString error;
    EXPECT_FALSE(writeDocumentFile(QByteArrayLiteral("%PDF-1.7 new"), {path, DocumentKind::Pdf, db}, &error));
    EXPECT_FALSE(error.isEmpty());
    if (!before.isEmpty()) {
      EXPECT_EQ(read(path), before);
    }
  }
  // link.pdf leads here, so this also covers a write through the link.
  EXPECT_EQ(read(db), QByteArray("SQLite format 3"));
#ifndef Q_OS_WIN
  // Replacing a file by renaming a new one over it would have turned the link into a plain file.
  EXPECT_TRUE(QFileInfo(at("link.pdf")).isSymLink());
#endif
  EXPECT_FALSE(QFile::exists(db + QStringLiteral("-journal")));

  QString error;
  ASSERT_TRUE(writeDocumentFile(QByteArrayLiteral("%PDF-1.7 new"), {at("stary.pdf"), DocumentKind::Pdf, db}, &error))
      << error.toStdString();
  // The new text has 12 bytes, the old one 16. Writing over the old file without shortening it
  // would leave "lier" at the end.
  EXPECT_EQ(read(at("stary.pdf")), QByteArray("%PDF-1.7 new"));
}

}  // namespace
