// The school window with more children selected in the person grid than one
// statement binds values: each button answers as for the same children chosen
// by their school, with no error box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>

#include "TFReferrals.h"
#include "TFSchool.h"
#include "TFStatistics.h"
#include "WorkDone.h"
#include "core/school/LargeFixture.h"
#include "db/DbConnection.h"
#include "school/BatchReports.h"
#include "school/PageStore.h"
#include "school/Referrals.h"
#include "school/StoredPages.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

// Works out each answer twice, once through the window with the children selected one by one and
// once through a choice by school, and compares the two. The choice by school needs only a few
// bound values, so it gives the expected result.
TEST(LargeSelection, EveryButtonOfTheSchoolWindowAnswers) {
  TestEnvironment env;
  ScriptedDialogs dialogs;
  const QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  writeLargeDatabase(path);
  DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs);
  // Puts SQLite's limit on bound values in force, without which a statement with too many values
  // could pass here.
  ASSERT_GE(limitBoundValuesAsSQLiteDoes(), 1);
  school::Choice bySchool;
  bySchool.szkola = QStringLiteral("P");
  bySchool.szkolaNr = 1;

  TFSchool w(db);
  QList<reports::ReportPage> previewed;
  // Takes the place of the preview window. The pages are read out of the store one after another,
  // so each stored page has to be readable and not just counted.
  w.setPagesPreviewer([&](std::shared_ptr<const school::PageStore> store, const QString&) {
    school::StoredPages stored(std::move(store));
    for (int i = 0; i < stored.pageCount(); ++i) previewed << stored.page(i);
  });
  // Starting at -1 tells a window that was never opened from one that found nothing.
  int children = -1;
  qsizetype referrals = -1;
  // Called with the dialog in place of showing it, so nothing waits for a user; the type of the
  // dialog tells which button was pressed.
  w.setOpener([&](QDialog& d) {
    if (auto* s = qobject_cast<TFStatistics*>(&d)) children = s->statistics().total.children;
    if (auto* r = qobject_cast<TFReferrals*>(&d)) referrals = r->referrals().size();
  });
  // The first list holds the selected Ids. The ticked box confirms that the window works from the
  // selection and not from a school.
  w.begin({selectedIds(), {}, {}, {}});
  ASSERT_TRUE(w.SelectionCheck->isChecked());

  w.StatsBtnClick();

  // The counting runs on after the click, so the number is read only when the work has ended.
  finishWork(w);
  EXPECT_EQ(children, 40000);
  w.ReferralsBtnClick();
  const qsizetype expectedReferrals = school::findReferrals(db, bySchool).size();
  // Without this check two empty results would count as equal.
  EXPECT_GT(expectedReferrals, 0);
  EXPECT_EQ(referrals, expectedReferrals);
  w.ReportsBtnClick();
  finishWork(w);
  const qsizetype expectedPages = school::buildBatch(db, bySchool, {}).pages.size();
  EXPECT_GT(expectedPages, 0);
  EXPECT_EQ(previewed.size(), expectedPages);
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}
