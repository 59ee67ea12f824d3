// A PDF written into its file a page at a time: in place only once committed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reports/PdfFileWriter.h"
#include "reports/TAudimoRaport.h"
#include "support/Platform.h"

using namespace reports;

namespace {

// A missing file and an empty one both give an empty array; tests that must tell them apart also
// look at the folder's list.
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are included so that a temporary file left behind under a dotted name would show
// up.
QStringList files(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

}  // namespace

TEST(PdfFileWriter, TheDocumentTakesThePlaceOnlyWhenCommitted) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  TAudimoRaport form;
  const TPerson person = samplePerson();
  const TAudimo result = sampleAudimo();
  ASSERT_TRUE(form.FillReport(&person, &result));
  const ReportPage& page = form.page();
  // Starts like a PDF, unlike the text file in the next test, whose replacement is refused.
  const QByteArray old = QByteArrayLiteral("%PDF-1.4 yesterday's report");
  for (const bool existed : {false, true}) {
    for (const bool committed : {false, true}) {
      SCOPED_TRACE(std::string(existed ? "over an old PDF, " : "") + (committed ? "committed" : "dropped"));
      // A fresh folder each round, so the list of files below holds only what this round made.
      QTemporaryDir dir;
      const QString path = dir.filePath(QStringLiteral("raporty.pdf"));
      if (existed) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
      }
      {
        // The writer lives in its own block: without a commit, its destruction is what drops the
        // document, and the folder is looked at only after that.
        PdfFileWriter writer({path, DocumentKind::Pdf, dir.filePath(QStringLiteral("orbanta.sqlite"))},
                             QStringLiteral("Wyniki badań"));
        QString error;
        ASSERT_TRUE(writer.begin(&error)) << error.toStdString();
        for (int i = 0; i < 3; ++i) writer.add(page);
        EXPECT_EQ(writer.pages(), 3);
        EXPECT_FALSE(writer.failed());
        // While written, the target is as it was.
        EXPECT_EQ(contents(path), existed ? old : QByteArray());
        if (committed) {
          EXPECT_TRUE(writer.commit(&error)) << error.toStdString();
        }
      }
      // The condition groups as (existed || committed). Only a new document that was dropped
      // leaves the folder empty; in the other three rounds the target stands alone, with no
      // temporary file beside it.
      EXPECT_EQ(files(dir), existed || committed ? QStringList{QStringLiteral("raporty.pdf")} : QStringList{});
      const QByteArray now = contents(path);
      if (committed) {
        EXPECT_TRUE(now.startsWith("%PDF-"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString said = QString::fromUtf8(info.readAllStandardOutput());
        // The old bytes begin with %PDF- as well, so the page count is what proves that the new
        // document is in place.
        EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << said.toStdString();
      } else {
        EXPECT_EQ(now, existed ? old : QByteArray());
      }
    }
  }
}

TEST(PdfFileWriter, RefusesAFileOfAnotherKindAndAFolderThatIsNotThere) {
  QTemporaryDir dir;
  const QString results = dir.filePath(QStringLiteral("wynik.txt"));
  {
    QFile f(results);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("AUDIMO 1.0;ZZ");
  }
  // The first path exists but holds something other than a PDF; the second lies in a folder that
  // was never made.
  for (const QString& path : {results, dir.filePath(QStringLiteral("brak/raporty.pdf"))}) {
    SCOPED_TRACE(path.toStdString());
    PdfFileWriter writer({path, DocumentKind::Pdf, {}}, QStringLiteral("Wyniki badań"));
    QString error;
    EXPECT_FALSE(writer.begin(&error));
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(contents(results), QByteArray("AUDIMO 1.0;ZZ"));
  // Neither refused begin may leave a temporary file or create the missing folder's document.
  EXPECT_EQ(files(dir), QStringList{QStringLiteral("wynik.txt")});
}
