// The windows' save dialogs never write over the database or a file of
// another kind: an error box says why, and the file keeps its bytes.
#include <QFile>
#include <functional>

#include "AppFixture.h"
#include "ReportPreviewDialog.h"
#include "TFReferrals.h"
#include "db/DbConnection.h"
#include "reports/TAudimoRaport.h"

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so the test also
// compares whether the file exists.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SaveTarget : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    createInstances();
  }
};

TEST_F(SaveTarget, ARefusedTargetIsAnErrorBoxAndKeepsItsBytes) {
  const QString db = session->db().path();
  // A result file still waiting for import: a real file of another kind, whose loss would lose a
  // child's results.
  const QString waiting = putFile(resultsDir, QStringLiteral("ZZ01.txt"), "AUDIMO 1.0;ZZ01;Zenon;Zając\r\n");
  TAudimoRaport form;
  ReportPreviewDialog preview(form.page(), form.title());
  // The preview gets pages only and has to be told which database is in use; the referrals window
  // is given the path when it is built.
  preview.setDatabaseInUse(db);
  TFReferrals referrals(db);
  const std::function<void()> savePdf = [&] { preview.SavePdfClick(); };
  const std::function<void()> saveCsv = [&] { referrals.SaveCsvBtnClick(); };
  // Each row names a window, its save action, the target chosen and a part of the expected reason.
  // The journal row covers a file that SQLite keeps beside the database under the same name with
  // "-journal" added.
  const struct {
    const char* window;
    const std::function<void()>& save;
    QString target;
    const char16_t* why;
  } cases[] = {
      {"preview", savePdf, db, u"należy do bazy danych programu"},
      {"preview", savePdf, db + QStringLiteral("-journal"), u"należy do bazy danych programu"},
      {"preview", savePdf, waiting, u"nie jest plikiem PDF"},
      {"referrals", saveCsv, db, u"należy do bazy danych programu"},
      {"referrals", saveCsv, waiting, u"nie jest plikiem CSV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.target.toStdString());
    const bool existed = QFile::exists(c.target);
    const QByteArray before = bytesOf(c.target);
    // Clearing the earlier boxes makes the count of one below belong to this case alone.
    dialogs->clear();
    dialogs->saveNext(c.target);
    c.save();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
    EXPECT_TRUE(dialogs->boxes()[0].text.contains(QString::fromUtf16(c.why))) << dialogs->boxes()[0].text.toStdString();
    // Refusing must not create a missing target either, which the bytes alone would not show.
    EXPECT_EQ(QFile::exists(c.target), existed);
    EXPECT_EQ(bytesOf(c.target), before);
  }
  // Guards the comparisons above: had the database been unreadable, both readings would have been
  // empty and equal. The header shows that real bytes were compared.
  EXPECT_TRUE(bytesOf(db).startsWith("SQLite format 3"));
}

}  // namespace
