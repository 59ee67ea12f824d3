// The school window's reports of many pages: closing the window while they
// are read shows none, and the preview paints only the pages in view.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ManyPages.h"
#include "PagesPreviewDialog.h"
#include "TFSchool.h"
#include "WorkDone.h"
#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// The fixture's 9 results and 600 copies: 608 pages of every result, one failing.
constexpr int kResults = 609;

class SchoolPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSchoolFixture(path);
    addHearingCopies(path, QStringLiteral("AA01"), kResults - 9);
    db = std::make_unique<DbConnection>(path, DbConnection::kDefaultBusyTimeoutMs);
    w = std::make_unique<TFSchool>(*db);
    w->begin({});
    w->AllResultsCheck->setChecked(true);
    w->show();
  }
  void TearDown() override {
    while (QDialog* d = shownDialogBesides(w.get())) delete d;
  }

  TestEnvironment env;
  ScriptedDialogs dialogs;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<DbConnection> db;
  std::unique_ptr<TFSchool> w;
};

}  // namespace

// Escape or "Zamknij" while the pages are read: the work stops, no preview opens.
TEST_F(SchoolPreview, ClosingTheWindowStopsThePagesAndShowsNone) {
  const struct {
    const char* how;
    std::function<void(TFSchool&)> close;
  } cases[] = {
      {"Escape", [](TFSchool& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
      {"Zamknij", [](TFSchool& s) { s.CloseBtn->click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    w->show();
    w->ReportsBtnClick();
    ASSERT_TRUE(w->working());
    c.close(*w);
    EXPECT_FALSE(w->isVisible());
    finishWork(*w);
    EXPECT_EQ(shownDialogBesides(w.get()), nullptr);
    EXPECT_LT(w->Progress->value(), kResults - 1);
    EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The window opens again ready for work.
    w->show();
    EXPECT_TRUE(w->ReportsBtn->isEnabled());
  }
}

// Shown, the preview of 608 pages has painted a screenful of them: once
// opened, after going to the last page, and with all pages at a glance.
TEST_F(SchoolPreview, PreviewPaintsOnlyThePagesInView) {
  w->ReportsBtnClick();
  finishWork(*w);
  QDialog* preview = shownDialogBesides(w.get());
  ASSERT_NE(preview, nullptr);
  preview->resize(700, 600);
  auto* view = preview->findChild<QAbstractScrollArea*>(QStringLiteral("PageView"));
  ASSERT_NE(view, nullptr) << "the pages are made beforehand";
  const auto painted = [&] {
    preview->grab();
    return view->property("pagesPainted").toInt();
  };
  const int first = painted();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 2);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_LE(painted(), first + 2);
  auto* overview = preview->findChild<QAction*>(QStringLiteral("OverviewAction"));
  ASSERT_NE(overview, nullptr);
  overview->trigger();
  const int many = painted();
  EXPECT_GT(many, first + 2);
  EXPECT_LT(many, (kResults - 1) / 4);
}

// The pages of one choice are offered under a name of their own, so that
// saving them does not overwrite another school's.
TEST_F(SchoolPreview, SavingOffersTheNameOfTheChoice) {
  w->OdCheck->setChecked(true);
  w->OdDate->setDate(QDate(2000, 1, 2));
  w->ReportsBtnClick();
  finishWork(*w);
  auto* preview = qobject_cast<PagesPreviewDialog*>(shownDialogBesides(w.get()));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->fileName(), QStringLiteral("Wyniki badań od 2000-01-02.pdf"));
}
