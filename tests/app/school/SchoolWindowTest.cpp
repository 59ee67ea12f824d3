/*
 * Drives the school window, and the referral and statistics windows it opens, by setting their
 * controls and calling their button handlers, then compares the outcome with direct calls of the
 * school functions, with the command line or with fixed texts. Each test gets a freshly written
 * database, and callbacks put in place of the previewers, the opener and the printer catch what
 * would otherwise be shown. Reports and statistics go on after their click returns, so finishWork
 * has to run before their outcome is checked; referrals reach the opener within the click. A file
 * name for saving must be given to the scripted dialogs before the click that asks for it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "TFDataBase.h"
#include "TFReferrals.h"
#include "TFSchool.h"
#include "TFStatistics.h"
#include "WorkDone.h"
#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "reports/PagePainter.h"
#include "school/BatchReports.h"
#include "school/PageStore.h"
#include "school/StatisticsPainter.h"
#include "school/StoredPages.h"
#include "support/CliRun.h"
#include "support/Contrast.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// Where the windows' pictures go when ORBANTA_SHOT_DIR names a folder, for looking at them.
void keepShot(const QImage& image, const char* name) {
  const QString dir = qEnvironmentVariable("ORBANTA_SHOT_DIR");
  // An empty value counts as unset. The result of the save is not looked at, so a folder that
  // cannot be written to fails no test.
  if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Holds one window over the fixture database and gathers the pages it previews. A test that needs
// the dialogs behind the buttons sets its own opener and makes its checks inside it.
class SchoolWindow : public ::testing::Test {
 protected:
  // The database is written before the connection opens it, and the previewers are in place before
  // any button is pressed, so no test has to deal with a real preview.
  void SetUp() override {
    writeSchoolFixture(path);
    db = std::make_unique<DbConnection>(path, DbConnection::kDefaultBusyTimeoutMs);
    w = std::make_unique<TFSchool>(*db);
    w->setPreviewer([this](const QList<reports::ReportPage>& pages, const QString&) { previewed << pages; });
    // Batch reports arrive as a store rather than as a list. Reading every page out of it here
    // lets tests look at both kinds of preview in the same way.
    w->setPagesPreviewer([this](std::shared_ptr<const school::PageStore> store, const QString&) {
      school::StoredPages stored(std::move(store));
      QList<reports::ReportPage> pages;
      for (int i = 0; i < stored.pageCount(); ++i) pages << stored.page(i);
      previewed << pages;
    });
    w->begin({});
  }

  // Asks the database anew with the controls as they stand at the call, so it can be called again
  // after a control changes.
  QStringList chosen() { return school::chosenIds(*db, w->choice()); }
  // Chooses by the code kept as the item's data, not by the text shown. An unknown code gives
  // index -1, which leaves the combo with nothing selected. It is static so that the case lambdas,
  // which capture nothing, can call it.
  static void pick(QComboBox* combo, const QString& code) { combo->setCurrentIndex(combo->findData(code)); }

  // The order of the members matters: path is made from env, and the window, declared after the
  // connection it uses, is destroyed before it.
  TestEnvironment env;
  ScriptedDialogs dialogs;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<DbConnection> db;
  std::unique_ptr<TFSchool> w;
  // One entry for each preview: previewed.size() counts the previews and previewed[0].size() the
  // pages of the first.
  QList<QList<reports::ReportPage>> previewed;
};

// Skipping empty parts makes "" an empty list rather than a list of one empty id, which is what a
// case expecting no children needs.
QStringList ids(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

// Each case sets the criteria twice, by the window's controls and as command line options, and
// expects the same children and the same referrals. The hostile code must choose nobody: taken as
// SQL instead of as a value, its OR 1=1 would be true for every row.
TEST_F(SchoolWindow, EachControlChoosesAsTheCommandLineDoes) {
  const struct {
    const char* what;
    std::function<void(TFSchool&)> set;
    QStringList cli;
    const char* expected;
  } cases[] = {
      {"nothing", [](TFSchool&) {}, {}, "AA01 BB02 CC03 DD04 EE05"},
      {"kind",
       [](TFSchool& s) { pick(s.SzkolaCombo, QStringLiteral("P")); },
       {QStringLiteral("--szkola=P")},
       "AA01 BB02 EE05"},
      {"kind and number and code",
       [](TFSchool& s) {
         pick(s.SzkolaCombo, QStringLiteral("P"));
         s.SzkolaNrEdit->setText(QStringLiteral("12"));
         s.KodEdit->setText(QStringLiteral("30-001"));
       },
       {QStringLiteral("--szkola=P"), QStringLiteral("--szkola-nr=12"), QStringLiteral("--kod=30-001")},
       "AA01 BB02"},
      {"province",
       [](TFSchool& s) { pick(s.WojewodztwoCombo, QStringLiteral("S")); },
       {QStringLiteral("--wojewodztwo=śląskie")},
       "CC03 DD04"},
      {"days",
       [](TFSchool& s) {
         s.OdCheck->setChecked(true);
         s.OdDate->setDate(QDate(2005, 3, 2));
         s.DoCheck->setChecked(true);
         s.DoDate->setDate(QDate(2005, 4, 1));
       },
       {QStringLiteral("--od=2005-03-02"), QStringLiteral("--do=2005-04-01")},
       "AA01 BB02 CC03"},
      {"hostile code",
       [](TFSchool& s) { s.KodEdit->setText(QStringLiteral("' OR 1=1 --")); },
       {QStringLiteral("--kod=' OR 1=1 --")},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each case, so that criteria set by the case before do not narrow this one.
    // It has no test previewers, and nothing here previews.
    w = std::make_unique<TFSchool>(*db);
    w->begin({});
    c.set(*w);
    EXPECT_EQ(chosen(), ids(c.expected));
    // The same criteria on the command line: the same referrals, byte for byte.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // The window's side of the comparison: its choice goes straight to the functions that find and
    // write referrals, without any dialog.
    ASSERT_TRUE(school::writeReferralsCsv(school::findReferrals(*db, w->choice()), out));
    const CliRun r = runCli(QStringList{QStringLiteral("referrals"), QStringLiteral("--database"), path} + c.cli);
    // Checked before the output, so that a command line that failed shows its own error text
    // instead of a mere difference of bytes.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, bytes);
  }
}

// Opens the school window from the database window twice: first after a search, then with rows
// selected and no search in force.
TEST_F(SchoolWindow, SelectionAndSearchComeFromTheDatabaseWindow) {
  TFDataBase base(*db);
  base.show();
  // The search in force is the one last run, not what the edits hold since.
  base.NazwiskoEdit->setText(QStringLiteral("o'h"));
  // Runs the search for "o'h", which finds only CC03, O'Hara. The text put in the edit afterwards
  // is never searched for, so it must not reach the school window.
  base.SearchBtnClick();
  base.NazwiskoEdit->setText(QStringLiteral("zmienione"));
  bool looked = false;
  // Queued before the click because the click returns only after the school window is closed: the
  // timer fires in the event loop running meanwhile, makes the checks and closes the window.
  QTimer::singleShot(0, [&] {
    TFSchool* s = base.schoolWindow();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->SearchCheck->isChecked());
    EXPECT_EQ(school::chosenIds(*db, s->choice()), ids("CC03"));
    looked = true;
    s->close();
  });
  base.SchoolBtnClick();
  // An ASSERT that fails inside the callback leaves only the callback, and a callback that never
  // ran would fail nothing. The flag, set after the checks that matter, catches the second case.
  EXPECT_TRUE(looked);

  base.ClearBtnClick();
  base.PersonGrid->selectRow(0);
  // Select without Clear adds the fifth row to the first one, and Rows widens the single index to
  // its whole row. The choice is then AA01 and EE05, without the three between them.
  base.PersonGrid->selectionModel()->select(base.PersonGrid->model()->index(4, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
  looked = false;
  QTimer::singleShot(0, [&] {
    TFSchool* s = base.schoolWindow();
    EXPECT_TRUE(s->SelectionCheck->isChecked());
    EXPECT_FALSE(s->SearchCheck->isEnabled());
    EXPECT_EQ(school::chosenIds(*db, s->choice()), ids("AA01 EE05"));
    // With the selection unchecked and no search to fall back on, nothing narrows the choice, so
    // all five children are back.
    s->SelectionCheck->setChecked(false);
    EXPECT_EQ(school::chosenIds(*db, s->choice()).size(), 5);
    looked = true;
    keepShot(s->grab().toImage(), "school-window");
    s->close();
  });
  base.SchoolBtnClick();
  EXPECT_TRUE(looked);
  // The database window keeps every control where it was; the new button sits in the bottom panel's free left.
  keepShot(base.grab().toImage(), "database-window");
  EXPECT_EQ(base.SchoolBtn->parentWidget(), base.Panel1);
  EXPECT_FALSE(base.SchoolBtn->geometry().intersects(base.CloseBtn->geometry()));
}

// Three rounds with the same window: the default choice with one failing result, speech alone with
// every result, and two choices that give no pages at all.
TEST_F(SchoolWindow, ReportsPreviewEveryPageAndListTheOneThatFailed) {
  w->ReportsBtnClick();
  // The click answers while the pages are filled; the window's buttons wait.
  EXPECT_TRUE(w->working());
  EXPECT_FALSE(w->ReportsBtn->isEnabled());
  EXPECT_FALSE(w->StatsBtn->isEnabled());
  finishWork(*w);
  EXPECT_TRUE(w->ReportsBtn->isEnabled());
  EXPECT_TRUE(w->StatsBtn->isEnabled());
  ASSERT_EQ(previewed.size(), 1);
  // The same batch built directly, with an empty choice and default options, which is what the
  // untouched controls stand for. Comparing rendered pictures in turn checks both the order of the
  // pages and what is on them.
  const school::Batch expected = school::buildBatch(*db, {}, {});
  ASSERT_EQ(previewed[0].size(), 7);
  for (qsizetype i = 0; i < 7; ++i)
    EXPECT_EQ(reports::renderPage(previewed[0][i], 30), reports::renderPage(expected.pages[i], 30)) << i;
  // Progress counts results dealt with, not pages made: 7 pages and the 1 result that failed give
  // 8.
  EXPECT_EQ(w->Progress->value(), 8);
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Warning);
  EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("CC03 (Celina O'Hara), słuch nr 1: ")))
      << dialogs.boxes()[0].text.toStdString();
  for (int i = 0; i < 2; ++i)
    keepShot(reports::renderPage(previewed[0][i], 60), i == 0 ? "batch-page1" : "batch-page2");

  // Speech only, every result: no failure, no box.
  dialogs.clear();
  // Boxes and previews add up over the whole test, so both are emptied before the next round
  // counts its own.
  previewed.clear();
  w->AudimoCheck->setChecked(false);
  w->VisimoCheck->setChecked(false);
  w->AllResultsCheck->setChecked(true);
  w->ReportsBtnClick();
  finishWork(*w);
  ASSERT_EQ(previewed.size(), 1);
  EXPECT_EQ(previewed[0].size(), 2);
  EXPECT_TRUE(dialogs.boxes().isEmpty());

  // No system: a box, no preview; nothing chosen: a box, no preview.
  previewed.clear();
  // Speech was the last system still checked, so now none is.
  w->FonimoCheck->setChecked(false);
  w->ReportsBtnClick();
  finishWork(*w);
  // Speech is checked again so that the second box can come only from the postal code, which
  // matches no child, and not from the lack of a system.
  w->FonimoCheck->setChecked(true);
  w->KodEdit->setText(QStringLiteral("00-000"));
  w->ReportsBtnClick();
  finishWork(*w);
  EXPECT_TRUE(previewed.isEmpty());
  ASSERT_EQ(dialogs.boxes().size(), 2);
  EXPECT_EQ(dialogs.boxes()[1].text, QStringLiteral("Wybrane dzieci nie mają wyników do wydrukowania."));
}

TEST_F(SchoolWindow, ReferralsTablePrintAndCsv) {
  bool opened = false;
  // The opener gets the finished dialog in place of its being shown, so the checks run inside the
  // click on the referrals button.
  w->setOpener([&](QDialog& d) {
    auto* r = qobject_cast<TFReferrals*>(&d);
    ASSERT_NE(r, nullptr);
    opened = true;
    EXPECT_EQ(r->Table->rowCount(), 5);
    EXPECT_EQ(r->Table->item(0, 0)->text(), QStringLiteral("Anna Nowak"));
    // The three faults of one result share one cell, a line for each, so the table keeps one row
    // for each result: 5 rows for the 3 children counted below.
    EXPECT_EQ(r->Table->item(3, 5)->text(), QStringLiteral("test różnicowania kontrastu: oko prawe nieprawidłowy\n"
                                                           "test widzenia barwnego: poważniejsze problemy ze wzrokiem\n"
                                                           "test widzenia stereoskopowego: plansza 2 źle"));
    EXPECT_EQ(r->CountLabel->text(), QStringLiteral("Dzieci do skierowania: 3, wyników: 5, w tym nieczytelnych: 1"));
    r->resize(1000, 400);
    keepShot(r->grab().toImage(), "referrals-window");

    r->PrintBtnClick();
    // Printing from the referrals window ends in the previewer given to the school window, which
    // is why the pages turn up in the fixture's list.
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_EQ(previewed[0].size(), 2);  // two schools with referrals
    keepShot(reports::renderPage(previewed[0][0], 60), "referral-list");

    const QString csv = env.root() + QStringLiteral("/lista.csv");
    dialogs.saveNext(csv);
    r->SaveCsvBtnClick();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected;
    QBuffer out(&expected);
    out.open(QIODevice::WriteOnly);
    school::writeReferralsCsv(r->referrals(), out);
    EXPECT_EQ(f.readAll(), expected);

    // A spreadsheet is offered first, and a name ending in .xlsx is one.
    EXPECT_TRUE(dialogs.lastDialogFilter.startsWith(QStringLiteral("Arkusz Excel (*.xlsx);;Pliki CSV (*.csv)")));
    EXPECT_TRUE(dialogs.lastDialogFolder.endsWith(QStringLiteral(".xlsx")));
    const QString xlsx = env.root() + QStringLiteral("/lista.xlsx");
    dialogs.saveNext(xlsx);
    r->SaveCsvBtnClick();
    QFile sheet(xlsx);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // An .xlsx file is a ZIP archive, and these four bytes open one. They tell a real spreadsheet
    // from CSV text saved under that name.
    EXPECT_EQ(sheet.read(4), QByteArray("PK\x03\x04"));

#ifdef Q_OS_WIN
    // A name Windows refuses fails the write.
    const QString unwritable = env.root() + QStringLiteral("/nie<>wolno.csv");
    dialogs.saveNext(unwritable);
    r->SaveCsvBtnClick();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
#else
    // A full device (never replaced by a file) refuses the write.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/dev/full")) && !QFileInfo(QStringLiteral("/dev/full")).isFile());
    dialogs.saveNext(QStringLiteral("/dev/full"));
    r->SaveCsvBtnClick();
    // The device must still be a device: a save that wrote a temporary file and renamed it over
    // the target would have put an ordinary file in its place.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
#endif
  });
  w->ReferralsBtnClick();
  EXPECT_TRUE(opened);
  // Writing to a full device is an error box, not silence.
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
}

TEST_F(SchoolWindow, StatisticsTableChartAndGrouping) {
  bool opened = false;
  w->setOpener([&](QDialog& d) {
    auto* s = qobject_cast<TFStatistics*>(&d);
    ASSERT_NE(s, nullptr);
    opened = true;
    // By school first: three schools and the total.
    ASSERT_EQ(s->Table->rowCount(), 4);
    EXPECT_EQ(s->Table->item(1, 0)->text(), QStringLiteral("szkoła podstawowa nr 12, 30-001"));
    EXPECT_EQ(s->Table->item(1, 5)->text(), QStringLiteral("100,0"));
    EXPECT_EQ(s->Table->item(3, 0)->text(), QStringLiteral("Razem"));
    s->resize(1000, 640);
    keepShot(s->grab().toImage(), "statistics-window");
    // The chart draws bars in the systems' colours.
    const QImage chart = s->Chart->grab().toImage();
    bool hearingBar = false;
    // Looks for one pixel of exactly the hearing system's colour and stops at the first. Where on
    // the chart the bar stands does not matter.
    for (int y = 0; y < chart.height() && !hearingBar; ++y)
      for (int x = 0; x < chart.width() && !hearingBar; ++x)
        hearingBar = chart.pixelColor(x, y) == school::systemColour(school::System::Hearing);
    EXPECT_TRUE(hearingBar);

    // Each grouping reads on from "Grupuj według:" and the printed heading.
    QStringList groupings;
    for (int i = 0; i < s->GroupCombo->count(); ++i) groupings << s->GroupCombo->itemText(i);
    EXPECT_EQ(groupings,
              (QStringList{QStringLiteral("województwa"), QStringLiteral("szkoły"), QStringLiteral("płci")}));

    // Found by its value and not by its place in the list, so the order of the groupings can
    // change without breaking this step.
    s->GroupCombo->setCurrentIndex(s->GroupCombo->findData(static_cast<int>(school::GroupBy::Sex)));
    // The table is filled again after the combo's change has returned, so it must be waited for
    // before the rows are read.
    finishRefresh(*s);
    ASSERT_EQ(s->Table->rowCount(), 3);
    EXPECT_EQ(s->Table->item(0, 0)->text(), QStringLiteral("K"));
    EXPECT_EQ(s->statistics().by, school::GroupBy::Sex);

    QString printedHeading;
    // Takes the place of the real printer and keeps the heading, which joins the fixed words to
    // the grouping's own text, here "płci".
    s->setPrinter([&](const school::Statistics& stats, const QString& heading) {
      printedHeading = heading;
      keepShot(school::renderStatisticsPage(stats, heading, 60), "statistics-page");
    });
    s->PrintBtnClick();
    EXPECT_EQ(printedHeading, QStringLiteral("Statystyka badań według: płci"));

    // Saved as a spreadsheet (offered first) or as CSV, by the name chosen.
    const QString xlsx = env.root() + QStringLiteral("/statystyka.xlsx");
    const QString csv = env.root() + QStringLiteral("/statystyka.csv");
    // Inside the loop, path is the file to save and hides the fixture's path of the database. The
    // ending of the name alone decides the format.
    for (const QString& path : {xlsx, csv}) {
      dialogs.saveNext(path);
      s->SaveCsvBtnClick();
      EXPECT_TRUE(dialogs.lastDialogFilter.startsWith(QStringLiteral("Arkusz Excel (*.xlsx);;")));
    }
    QFile sheet(xlsx);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_EQ(sheet.read(4), QByteArray("PK\x03\x04"));
    QFile text(csv);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    QByteArray expected;
    QBuffer out(&expected);
    out.open(QIODevice::WriteOnly);
    school::writeStatisticsCsv(s->statistics(), out);
    EXPECT_EQ(text.readAll(), expected);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
  });
  w->StatsBtnClick();
  finishWork(*w);
  EXPECT_TRUE(opened);
}

// An Excel cell holds at most 32,767 characters, so a surname of 40,000 cannot go into a
// spreadsheet, while CSV has no such limit.
TEST_F(SchoolWindow, ReferralsWithANameLongerThanACellAreRefusedAsASpreadsheetInABoxNamingTheChild) {
  const QString surname(40000, QChar(0x017B));  // "Ż"
  // Changed in the database after the window was begun but before the referrals are asked for, so
  // the list is read with the long name.
  db->execute(QStringLiteral("UPDATE person SET Nazwisko = ? WHERE Id = ?"), {surname, QStringLiteral("AA01")});
  bool opened = false;
  w->setOpener([&](QDialog& d) {
    auto* r = qobject_cast<TFReferrals*>(&d);
    ASSERT_NE(r, nullptr);
    opened = true;
    const QString xlsx = env.root() + QStringLiteral("/lista.xlsx");
    dialogs.saveNext(xlsx);
    r->SaveCsvBtnClick();
    // The refused save leaves no file at all, not even a partly written one.
    EXPECT_FALSE(QFileInfo::exists(xlsx));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
    const QString text = dialogs.boxes()[0].text;
    // The name is quoted as 29 letters and an ellipsis, 30 characters in all, so that the box
    // stays readable. The child is first in the table but in row 2 of the sheet, as the headings
    // take row 1. The length is counted in characters, not in UTF-8 bytes, of which there are
    // 80,000.
    for (const QString& part :
         {QStringLiteral("w arkuszu „Skierowania”, w wierszu 2 (Identyfikator: AA01, Imię: Anna, Nazwisko: ") +
              QString(29, QChar(0x017B)) + QChar(0x2026) + QStringLiteral(") pole „Nazwisko” ma 40\u00a0000 znaków"),
          QStringLiteral("Całą tabelę można zapisać jako CSV, do pliku o nazwie zakończonej na .csv.")})
      EXPECT_TRUE(text.contains(part)) << text.toStdString();
    // As the box says: a CSV holds the whole name.
    const QString csv = env.root() + QStringLiteral("/lista.csv");
    dialogs.saveNext(csv);
    r->SaveCsvBtnClick();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(surname.toUtf8()));
    // Still the one box from the spreadsheet: saving as CSV added none.
    EXPECT_EQ(dialogs.boxes().size(), 1);
  });
  w->ReferralsBtnClick();
  EXPECT_TRUE(opened);
}

TEST_F(SchoolWindow, UnreadableReferralsStayReadableOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  // The palette belongs to the whole application, so it is put back however the test ends, or
  // later tests would run in dark colours.
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  // Set before the click, so that the referrals window is made under the dark palette and picks
  // its colours for it.
  QApplication::setPalette(contrast::darkDesktop());
  int unreadable = 0;
  w->setOpener([&](QDialog& d) {
    auto* r = qobject_cast<TFReferrals*>(&d);
    ASSERT_NE(r, nullptr);
    r->resize(1000, 400);
    r->show();
    for (int row = 0; row < r->Table->rowCount(); ++row) {
      QTableWidgetItem* item = r->Table->item(row, 0);
      // An item without a brush of its own is drawn in the palette's text colour. Only rows given
      // a colour of their own are measured here.
      if (item->foreground().style() == Qt::NoBrush) continue;
      ++unreadable;
      // The item's rectangle is relative to the viewport, while the whole table is rendered, so it
      // is moved by the viewport's place inside the table, past the headers.
      const QRect cell = r->Table->visualItemRect(item).translated(r->Table->viewport()->pos());
      EXPECT_GE(contrast::rendered(r->Table, cell), 4.5) << "row " << row;
    }
  });
  w->ReferralsBtnClick();
  // The fixture has one unreadable result. Without this count the test would pass with no row
  // coloured and nothing measured.
  EXPECT_EQ(unreadable, 1);
}
