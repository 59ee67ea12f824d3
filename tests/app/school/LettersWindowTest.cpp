/*
 * Checks the letters to parents that the school window makes: which children and systems get one,
 * what the text says, and when a letter is recorded in the database. The fixture writes a small
 * school database, opens it and starts the window with no choice made. Tests set the choice in the
 * window's fields, press its buttons and read the pages from the preview's source, while scripted
 * dialogs answer the save question and collect messages. Previewing leaves the letters table
 * alone; a PDF saved or a print finished adds to it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>

#include "PagesPreviewDialog.h"
#include "TFLetterSettings.h"
#include "TFSchool.h"
#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "reports/PageSource.h"
#include "school/ChoiceFileName.h"
#include "support/Platform.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

class LettersWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database file has to be written before it is opened, and the window needs the open
    // connection.
    writeSchoolFixture(path);
    db = std::make_unique<DbConnection>(path, DbConnection::kDefaultBusyTimeoutMs);
    w = std::make_unique<TFSchool>(*db);
    w->begin({});
  }

  // The text of every page the letters' preview shows, one string a page.
  QStringList letterTexts() {
    // With nobody to refer no preview is made, so the search finds none and the result is an empty
    // list.
    w->LettersBtn->click();
    auto* preview = w->findChild<PagesPreviewDialog*>();
    if (preview == nullptr) return {};
    QStringList pages;
    for (int i = 0; i < preview->source().pageCount(); ++i) {
      QStringList texts;
      // The page is kept in a variable so that its texts stay alive while the loop reads them.
      const reports::ReportPage page = preview->source().page(i);
      for (const reports::ReportText& t : page.texts()) texts << t.text;
      pages << texts.join(QLatin1Char(' '));
    }
    // The preview is a child of the window. Left alive, it would be found again by the next call,
    // which would then read the old pages.
    delete preview;
    return pages;
  }

  // The order matters, as members are built from top to bottom and destroyed from bottom to top:
  // the path needs the environment, and the window goes before the connection it uses, the
  // connection before the folder its file lies in.
  TestEnvironment env;
  ScriptedDialogs dialogs;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<DbConnection> db;
  std::unique_ptr<TFSchool> w;
};

}  // namespace

// A school's choice: a letter for each child and system to refer, none for
// a child without a result or without a finding.
TEST_F(LettersWindow, TheLettersOfASchoolAreItsChildrenToRefer) {
  // Each expected string is one page, with its parts divided by "|"; every part must occur
  // somewhere in that page. School P 12 gives four pages, two children with two findings each, and
  // school G 3 gives one, for a result that could not be read.
  const struct {
    const char* kind;
    const char* number;
    QStringList expected;  // the child and what was found, page by page
  } cases[] = {
      {"P",
       "12",
       {QStringLiteral("Anna Nowak|test tonalny: na pewno ma problemy ze słuchem"),
        QStringLiteral("Anna Nowak|Ocena artykulacji: niepoprawna"),
        QStringLiteral("Bartek Kowalski|test słowny ilustrowany: może mieć problemy ze słuchem"),
        QStringLiteral("Bartek Kowalski|test różnicowania kontrastu: oko prawe nieprawidłowy")}},
      {"G", "3", {QStringLiteral("Celina O'Hara|Wyniku badania nie udało się odczytać")}},
  };
  for (const auto& c : cases) {
    // The entry is looked up by its stored code and not by its place in the list, so the order of
    // the entries does not matter.
    w->SzkolaCombo->setCurrentIndex(w->SzkolaCombo->findData(QLatin1String(c.kind)));
    w->SzkolaNrEdit->setText(QLatin1String(c.number));
    const QStringList pages = letterTexts();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(pages.size(), c.expected.size()) << c.kind;
    for (qsizetype i = 0; i < pages.size(); ++i) {
      for (const QString& part : c.expected[i].split(QLatin1Char('|')))
        EXPECT_TRUE(pages[i].contains(part)) << part.toStdString() << " not in " << pages[i].toStdString();
      EXPECT_TRUE(pages[i].contains(QStringLiteral("Potwierdzenie wizyty u specjalisty")));
      // These two children, one without a result and one without a finding, must not turn up in
      // anybody's letter.
      for (const char* other : {"Dawid", "Ewa"}) EXPECT_FALSE(pages[i].contains(QLatin1String(other)));
    }
  }
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LettersWindow, AChoiceWithNobodyToReferSaysSo) {
  w->SzkolaCombo->setCurrentIndex(w->SzkolaCombo->findData(QStringLiteral("P")));
  w->SzkolaNrEdit->setText(QStringLiteral("12"));
  // The postal code narrows the school to one child, so the choice is not empty but leaves nobody
  // to refer.
  w->KodEdit->setText(QStringLiteral("30-002"));  // Ewa: a result without a finding
  EXPECT_TRUE(letterTexts().isEmpty());
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Żadne z wybranych dzieci nie jest do skierowania.")});
}

// The settings window keeps what it is given, and the letters say it.
TEST_F(LettersWindow, TheSettingsGoIntoTheLetters) {
  // The settings window is handed over here instead of being run, and the lambda plays the user.
  // Casting to a reference throws if the button opened some other window.
  w->setOpener([](QDialog& window) {
    auto& s = dynamic_cast<TFLetterSettings&>(window);
    EXPECT_EQ(s.VisionPlaceEdit->text(), QStringLiteral("lekarz okulista"));  // the default
    s.SchoolNameEdit->setText(QStringLiteral("Zespół Szkół w Żywcu"));
    s.NurseNameEdit->setText(QStringLiteral("Łucja Gęś"));
    s.VisionPlaceEdit->setText(QStringLiteral("Poradnia Okulistyczna, ul. Długa 5"));
    // The values are stored by the click on OK; filling in the fields alone does not do it.
    s.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
  });
  w->LetterSettingsBtn->click();
  const settings::LetterSettings stored = settings::readLetterSettings();
  EXPECT_EQ(stored.nurseName, QStringLiteral("Łucja Gęś"));
  // The place for hearing was not touched, so it has to come back as the default and not as an
  // empty text.
  EXPECT_EQ(stored.hearingPlace, settings::defaultLetterSettings().hearingPlace);
  const QStringList pages = letterTexts();
  // No school is chosen, so all letters come: four of school P 12 and one of school G 3. Index 3
  // is the fourth page, a contrast finding, and therefore names the place for vision.
  ASSERT_EQ(pages.size(), 5);
  EXPECT_TRUE(pages[3].contains(QStringLiteral("Zespół Szkół w Żywcu")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("Łucja Gęś")));
  EXPECT_TRUE(pages[3].contains(QStringLiteral("Poradnia Okulistyczna, ul. Długa 5")));
}

// Previewed letters are not recorded; saved, each is, once, after the PDF is whole.
TEST_F(LettersWindow, ALetterSavedIsRecordedAndOnePreviewedIsNot) {
  // Asks the database anew on every call, so it can be used before and after saving.
  const auto count = [this] { return db->select(QStringLiteral("SELECT COUNT(*) FROM letters")).at(0).at(0).toInt(); };
  w->SzkolaCombo->setCurrentIndex(w->SzkolaCombo->findData(QStringLiteral("G")));
  w->SzkolaNrEdit->setText(QStringLiteral("3"));
  w->LettersBtn->click();
  auto* preview = w->findChild<PagesPreviewDialog*>();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->fileName(), school::choiceFileName(QStringLiteral("Listy do rodziców"), w->choice()));
  EXPECT_EQ(count(), 0);
  const QString pdf = env.root() + QStringLiteral("/listy.pdf");
  dialogs.saveNext(pdf);
  // Set up before the save starts, because the work may end before the test begins to wait. The
  // condition below therefore accepts a signal already counted and waits only if there is none,
  // since wait alone would look for another one.
  QSignalSpy ended(preview, &PagesPreviewDialog::workEnded);
  preview->SavePdfClick();
  ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
  EXPECT_TRUE(QFile::exists(pdf));
  // The one letter of school G 3 is recorded by child, system and result number.
  EXPECT_EQ(db->select(QStringLiteral("SELECT Id, System, Nr FROM letters")),
            (QList<QVariantList>{{QStringLiteral("CC03"), QStringLiteral("audimo"), 1}}));
  delete preview;
  // Closing the preview after the save must not record the letter again.
  EXPECT_EQ(count(), 1);
}

// Printed, the letters of the pages printed are recorded, and none of a print stopped.
TEST_F(LettersWindow, TheLettersPrintedAreRecorded) {
  SKIP_ON_WINDOWS("the print dialog is Windows' own, which the test cannot answer");
  w->LettersBtn->click();
  auto* preview = w->findChild<PagesPreviewDialog*>();
  ASSERT_NE(preview, nullptr);
  preview->printer()->setOutputFileName(env.root() + QStringLiteral("/wydruk.pdf"));
  preview->printer()->setPrintRange(QPrinter::PageRange);
  // Pages 2 and 3 of the five: the first child's second letter and the second child's first one. A
  // range inside the list shows that the recording follows the pages printed and not the whole
  // preview.
  preview->printer()->setFromTo(2, 3);
  // Prints once, and with `stop` set breaks the work off right after it was accepted. The ASSERTs
  // leave only this lambda, so the checks after a call still run.
  const auto print = [&](bool stop) {
    QSignalSpy ended(preview, &PagesPreviewDialog::workEnded);
    preview->PrintClick();
    QPrintDialog* ask = preview->findChild<QPrintDialog*>();
    ASSERT_NE(ask, nullptr);
    // The print dialog opens without blocking and is a child of the preview, so it can be found
    // and accepted after PrintClick has returned.
    ask->accept();
    if (stop) preview->stopWork();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
  };
  // The stopped print comes first, while the table is still empty, so any row found would be its
  // doing. The rows after the second print then belong to that print alone.
  print(true);
  EXPECT_TRUE(db->select(QStringLiteral("SELECT Id FROM letters")).isEmpty());
  print(false);
  // Ordered by Lp, the rows come in page order: page 2 is AA01's fonimo letter and page 3 is
  // BB02's audimo letter. Pages 1, 4 and 5 were not printed and have no row.
  EXPECT_EQ(db->select(QStringLiteral("SELECT Id, System, Nr FROM letters ORDER BY Lp")),
            (QList<QVariantList>{{QStringLiteral("AA01"), QStringLiteral("fonimo"), 1},
                                 {QStringLiteral("BB02"), QStringLiteral("audimo"), 1}}));
  delete preview;
}
