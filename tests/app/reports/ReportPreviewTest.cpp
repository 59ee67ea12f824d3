// The database window's show actions with the report forms and their preview.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

#include "AppFixture.h"
#include "DataGrid.h"
#include "ReportFormsPresenter.h"
#include "ReportPreviewDialog.h"
#include "TFDataBase.h"
#include "TFSchool.h"
#include "TFStatistics.h"
#include "db/DbConnection.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "support/Platform.h"
#include "support/TableRows.h"

namespace {

// Where the windows' pictures go when ORBANTA_SHOT_DIR names a folder, for looking at them.
void keepShot(QWidget* window, const char* name) {
  const QString dir = qEnvironmentVariable("ORBANTA_SHOT_DIR");
  // Without the variable the name is empty and nothing is grabbed, so ordinary runs write no
  // pictures.
  if (!dir.isEmpty()) window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Gives each test a logged-in session with one person, two hearing results and one vision result,
// the grids standing on their first rows. The tests then press the database window's show buttons
// and look at the previews through the presenter.
class ReportPreview : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    createInstances();
    session->login().setLoggedIn(true);
    // The presenter is a child of the database window, so it exists only after createInstances. A
    // failed ASSERT in SetUp makes googletest skip the test body, and no test meets a null
    // presenter.
    presenter = FDataBase->findChild<ReportFormsPresenter*>();
    ASSERT_NE(presenter, nullptr);
    addPerson();
    addHearing(1, QStringLiteral("1"));
    addHearing(2, QStringLiteral("0"));
    addVision(1);
    // The rows are inserted straight into the tables, behind the grids' backs, so the grids are
    // moved only afterwards. Standing on the first hearing is what makes the show action fill
    // "1/2".
    ASSERT_TRUE(tablerows::goFirst(*FDataBase->PersonGrid->gridModel()));
    ASSERT_TRUE(tablerows::goFirst(*FDataBase->AudimoGrid->gridModel()));
    // Every preview opened adds its title to the list, which lets tests count openings and not
    // only windows still open. The presenter is also the context object, so the connection ends
    // with it.
    QObject::connect(presenter, &ReportFormsPresenter::previewOpened, presenter,
                     [this](ReportPreviewDialog* p) { opened << p->windowTitle(); });
  }

  static void set(tablerows::Fields& t, const char* field, const QVariant& v) { t.append({QLatin1String(field), v}); }

  // The values reappear in the filled page: province code "e" is expected as "łódzkie", and the
  // name with Polish letters also tests the offered file name.
  void addPerson() {
    tablerows::Fields t;
    set(t, "Id", QStringLiteral("P1"));
    set(t, "Imie", QStringLiteral("Żaneta"));
    set(t, "Nazwisko", QStringLiteral("Łęcka"));
    set(t, "PESEL", QStringLiteral("95061512345"));
    set(t, "Wojewodztwo", QStringLiteral("e"));
    set(t, "Szkola", QStringLiteral("P"));
    set(t, "SzkolaNr", 3);
    set(t, "Zamieszkanie", QStringLiteral("1"));
    set(t, "Ocena", QStringLiteral("4"));
    set(t, "Powtarza", QStringLiteral("N"));
    set(t, "S", 2);
    set(t, "W", 1);
    tablerows::insert(session->db(), QStringLiteral("person"), t);
  }

  // The two hearing results differ in number, calibration and date, so a test can tell which one
  // filled a page. TestWord 50.0 is expected on the page as "50%".
  void addHearing(int nr, const QString& kalib) {
    tablerows::Fields t;
    set(t, "Id", QStringLiteral("P1"));
    set(t, "Nr", nr);
    // The answers are the same in both rows; they only have to be there for the form to be filled.
    for (const char* f : {"Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5", "Pyt6"}) set(t, f, QStringLiteral("A"));
    for (const char* f : {"BID_X", "BID_Y", "BID_Z"}) set(t, f, QStringLiteral("1"));
    set(t, "Kalib", kalib);
    set(t, "TestWord", 50.0);
    set(t, "TestIlustr", -1.0);
    set(t, "SID", QStringLiteral("5"));
    set(t, "DataBad", QStringLiteral("2005-03-0%1").arg(nr));
    // The day is built from the number: nr 1 gives 2005-03-01 and nr 2 gives 2005-03-02. This
    // holds for one-digit numbers only, as the zero before it is fixed.
    tablerows::insert(session->db(), QStringLiteral("audimo"), t);
  }

  // With Anaglif "7" the preview is expected to say "dobrze" in Anaglif3Label. The date differs
  // from the hearing dates, so a file name built from the wrong result would show.
  void addVision(int nr) {
    tablerows::Fields t;
    set(t, "Id", QStringLiteral("P1"));
    set(t, "Nr", nr);
    for (const char* f : {"Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5", "Pyt6"}) set(t, f, QStringLiteral("B"));
    set(t, "Anaglif", QStringLiteral("7"));
    set(t, "DataBad", QStringLiteral("2005-04-01"));
    tablerows::insert(session->db(), QStringLiteral("visimo"), t);
  }

  // Asks the application and not the presenter, so previews the presenter does not know, such as
  // the school's, are counted too. Closed or hidden previews are left out.
  static QList<ReportPreviewDialog*> visiblePreviews() {
    QList<ReportPreviewDialog*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<ReportPreviewDialog*>(w); p != nullptr && p->isVisible()) shown << p;
    return shown;
  }

  // Runs `action` and tells whether it came back without a loop of its own.
  // The zero timer fires only inside such a loop; it then hands every dialog
  // it finds to `answer` (which rejects it unless told otherwise), so that
  // the action comes back and the test goes on.
  bool returnsAtOnce(const std::function<void()>& action,
                     const std::function<void(QDialog*)>& answer = &QDialog::reject) {
    // The state is shared because the timer usually fires after this function has returned, when
    // its locals are gone. The lambda keeps its own copies of the pointer and of `answer` for the
    // same reason.
    const auto state = std::make_shared<std::pair<bool, bool>>(false, false);  // returned, looped
    QTimer::singleShot(0, qApp, [this, state, answer] {
      // The action had already returned, so this firing belongs to some later event loop and must
      // not touch the dialogs open by then.
      if (state->first) return;
      state->second = true;
      // The database window is a dialog itself and has to stay open, since the tests go on using
      // it. All other visible dialogs are answered, or a nested loop would hold the test for good.
      for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible() && d != FDataBase) answer(d);
    });
    action();
    state->first = true;
    // False means that the timer fired before the action came back, so the action ran an event
    // loop.
    return !state->second;
  }

  // The preview's tool bar action Qt names with `text`.
  static QAction* toolAction(ReportPreviewDialog* p, const char* text) {
    // The text goes through Qt's own translation context, so the action is found whether or not a
    // translation is loaded. Null is returned when no action has that text.
    const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
    for (QAction* a : p->findChild<QToolBar*>()->actions())
      if (a->text() == wanted) return a;
    return nullptr;
  }

  // Orientation and size are checked apart, because a page turned to landscape keeps the size id
  // A4.
  static void expectA4Portrait(QPrinter* printer) {
    const QPageLayout layout = printer->pageLayout();
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
  }

  // Closes the preview as its window's close button does, and lets it go.
  static void closeWindow(QWidget* w) {
    // QPointer turns null when the widget is destroyed, so it can be asked after the close; the
    // raw pointer could not.
    const QPointer<QWidget> gone(w);
    w->close();
    // Deleting on close is only posted as an event, and no event loop runs here to deliver it.
    // Sending the deferred deletions by hand makes the preview go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "a closed preview stays";
  }

  ReportFormsPresenter* presenter = nullptr;
  QStringList opened;
};

TEST_F(ReportPreview, ShowActionPreviewsTheFilledPageInAWindowOfItsOwn) {
  // Showing must not wait for the preview to be closed; a modal preview would make returnsAtOnce
  // false.
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  EXPECT_EQ(opened, QStringList{QStringLiteral("Wyniki badania w systemie \"Audimo 2005\"")});
  const QList<ReportPreviewDialog*> shown = visiblePreviews();
  ASSERT_EQ(shown.size(), 1);
  ReportPreviewDialog* p = shown.front();
  EXPECT_FALSE(p->isModal());
  EXPECT_EQ(p->windowModality(), Qt::NonModal);
  // The database window is the parent, so the preview belongs to it although it is a window of its
  // own and does not block it.
  EXPECT_EQ(p->parentWidget(), FDataBase);
  EXPECT_EQ(p->page().text(QStringLiteral("ImieLabel")), QStringLiteral("Żaneta"));
  EXPECT_EQ(p->page().text(QStringLiteral("WojewodztwoLabel")), QStringLiteral("łódzkie"));
  // "1/2" is the first of the person's two hearing results.
  EXPECT_EQ(p->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/2"));
  EXPECT_EQ(p->page().text(QStringLiteral("TestWordLabel")), QStringLiteral("50%"));
  EXPECT_NE(p->savePdfAction(), nullptr);
  // The preview holds its own page: the records are released at once.
  EXPECT_EQ(presenter->openPreview(*AudimoRaport), p);
  // Once closed, the preview has to be forgotten as well: openPreview then answers null and not a
  // pointer to a deleted window.
  closeWindow(p);
  EXPECT_TRUE(visiblePreviews().isEmpty());
  EXPECT_EQ(presenter->openPreview(*AudimoRaport), nullptr);
  EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReportPreview, PreviewsCloseInAnyOrder) {
  // Finds a preview by the system's name in its title, which differs between hearing and vision.
  // Null means that none is visible.
  const auto previewOf = [this](const char* system) -> ReportPreviewDialog* {
    for (ReportPreviewDialog* p : visiblePreviews())
      if (p->windowTitle().contains(QLatin1String(system))) return p;
    return nullptr;
  };
  // Puts the vision grid on its only row, so that both show actions have a current result.
  ASSERT_TRUE(tablerows::goFirst(*FDataBase->VisimoGrid->gridModel()));
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->VisimoShowBtnClick(); }));
  ReportPreviewDialog* hearing = previewOf("Audimo");
  ReportPreviewDialog* vision = previewOf("Visimo");
  ASSERT_NE(hearing, nullptr);
  ASSERT_NE(vision, nullptr);
  EXPECT_EQ(visiblePreviews().size(), 2);

  // The first one opened goes first; hearing shown again appears at once.
  closeWindow(hearing);
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  ReportPreviewDialog* again = previewOf("Audimo");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_TRUE(vision->isVisible());
  EXPECT_EQ(presenter->openPreview(*AudimoRaport), again);
  EXPECT_EQ(presenter->openPreview(*VisimoRaport), vision);
  // Three openings for two windows at the end: hearing, vision, and hearing again after its first
  // preview was closed.
  EXPECT_EQ(opened.size(), 3);

  // The second round closes in the order of opening too, the older vision preview before the newer
  // hearing one, so neither depends on the other.
  closeWindow(vision);
  closeWindow(again);
  EXPECT_TRUE(visiblePreviews().isEmpty());
}

TEST_F(ReportPreview, OnePreviewPerFormThatKeepsItsPage) {
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  ReportPreviewDialog* hearing = presenter->openPreview(*AudimoRaport);
  ASSERT_NE(hearing, nullptr);
  // The same system again, on the other result: the form is filled anew,
  // no second preview opens, the open one keeps its page.
  ASSERT_TRUE(tablerows::goLast(*FDataBase->AudimoGrid->gridModel()));
  // The form now holds the second result, while the preview already open keeps the page it was
  // given. That is why the form and the preview are compared separately below: "2/2" against
  // "1/2".
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  EXPECT_EQ(visiblePreviews().size(), 1);
  EXPECT_EQ(AudimoRaport->page().text(QStringLiteral("NrLabel")), QStringLiteral("2/2"));
  // The second hearing was stored with Kalib "0", which the page puts into words; it confirms that
  // the form really took the other row.
  EXPECT_EQ(AudimoRaport->page().text(QStringLiteral("KalibLabel")), QStringLiteral("nie ma kalibratora"));
  EXPECT_EQ(hearing->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/2"));
  EXPECT_EQ(presenter->openPreview(*AudimoRaport), hearing);
  // The second show did not count as an opening, so previewOpened is sent for new windows only.
  EXPECT_EQ(opened.size(), 1);

  // Another system opens its own preview beside it.
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->VisimoShowBtnClick(); }));
  ReportPreviewDialog* vision = presenter->openPreview(*VisimoRaport);
  ASSERT_NE(vision, nullptr);
  // The limit of one preview holds for each form, not for the whole window.
  EXPECT_EQ(visiblePreviews().size(), 2);
  EXPECT_EQ(vision->page().text(QStringLiteral("Anaglif3Label")), QStringLiteral("dobrze"));
  EXPECT_EQ(vision->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/1"));
  closeWindow(vision);
  EXPECT_TRUE(hearing->isVisible());
  closeWindow(hearing);
}

// The page is laid out for A4 portrait: no tool the preview offers turns it
// or sets up another page.
TEST_F(ReportPreview, NoToolTurnsThePage) {
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  // A tool might close the preview, so it is held by a pointer that turns null and can be checked
  // after each click.
  const QPointer<ReportPreviewDialog> p = presenter->openPreview(*AudimoRaport);
  ASSERT_FALSE(p.isNull());
  QAction* print = toolAction(p, "Print");
  ASSERT_NE(print, nullptr);
  auto* widget = p->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  int tried = 0;
  // The list is copied before the loop, so an action that changes the tool bar does not disturb
  // the walk through it.
  const QList<QAction*> actions = p->findChild<QToolBar*>()->actions();
  for (QAction* a : actions) {
    // Print and save as PDF are left out because they ask the user something by design; separators
    // and actions that are hidden or disabled cannot be clicked.
    if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a == print || a == p->savePdfAction()) continue;
    SCOPED_TRACE(a->text().toStdString());
    QStringList asked;
    // Class names of dialogs that appear are gathered for the failure message, which is put
    // together after the action has run. Each such dialog is rejected so that the loop can go on.
    EXPECT_TRUE(returnsAtOnce([a] { a->trigger(); },
                              [&asked](QDialog* d) {
                                asked << QString::fromLatin1(d->metaObject()->className());
                                d->reject();
                              }))
        << asked.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(p.isNull());
    // Checked after every tool, so a failure names the action that turned the page and not just
    // the last one.
    expectA4Portrait(p->printer());
    EXPECT_EQ(widget->orientation(), QPageLayout::Portrait);
    ++tried;
  }
  // The lower bound keeps the test from passing with hardly anything tried, for instance when the
  // actions are hidden.
  EXPECT_GE(tried, 6);  // fit, zoom, paging, page modes
  keepShot(p, "report-preview");
  closeWindow(p);
}

// A printer whose settings turn the paper still prints the A4 portrait
// page, and the preview stays open for another copy or printer.
TEST_F(ReportPreview, PrintingKeepsThePreviewOpenAndThePagePortrait) {
  SKIP_ON_WINDOWS("the print dialog is Windows' own, which the test cannot answer, and pdfinfo is a Linux program");
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  const QPointer<ReportPreviewDialog> p = presenter->openPreview(*AudimoRaport);
  ASSERT_FALSE(p.isNull());
  // The folder and the file printed into it are removed when the test ends.
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("wydruk.pdf"));
  p->printer()->setOutputFileName(out);
  // Stands for a printer whose own settings turn the paper. Printing has to bring the page back to
  // portrait, which is checked on the printer and in the PDF afterwards.
  p->printer()->setPageOrientation(QPageLayout::Landscape);

  QAction* print = toolAction(p, "Print");
  ASSERT_NE(print, nullptr);
  // Accepts the print dialog alone. The preview is a visible dialog too, so returnsAtOnce may hand
  // it over, and accepting it would close it.
  const auto accept = [this](QDialog* d) {
    if (qobject_cast<QPrintDialog*>(d) != nullptr) d->accept();
  };
  // Covers a print dialog with a loop of its own; a dialog that merely opens is accepted after the
  // action has come back.
  EXPECT_TRUE(returnsAtOnce([print] { print->trigger(); }, accept));
  ASSERT_FALSE(p.isNull());
  // The print dialog asks without stopping anything; printing is its Yes.
  if (auto* ask = p->findChild<QPrintDialog*>(); ask != nullptr && ask->isVisible()) ask->accept();

  ASSERT_FALSE(p.isNull()) << "printing closed the preview";
  EXPECT_TRUE(p->isVisible());
  // The landscape setting made above must be gone from the printer by now.
  expectA4Portrait(p->printer());
  ASSERT_TRUE(QFile::exists(out));
  QProcess info;
  // pdfinfo reads the written file, so the size and rotation checked are those in the PDF and not
  // what the printer object claims.
  info.start(QStringLiteral("pdfinfo"), {out});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString said = QString::fromUtf8(info.readAllStandardOutput());
  // A4 is 210 by 297 mm. At 72 points to 25.4 mm this gives 595.28 by 841.89 points, so the height
  // is accepted as 841 or 842, with or without decimals.
  EXPECT_TRUE(
      said.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("Page rot:\\s+0\\n")))) << said.toStdString();
  // The report has to fit on one sheet; a wrong page layout could push part of it onto a second.
  EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << said.toStdString();
  closeWindow(p);
}

TEST_F(ReportPreview, FillThatStopsIsShownAsAnErrorWithoutPreview) {
  TableGridModel& t = *FDataBase->AudimoGrid->gridModel();
  // The key is the person's Id with result number 1, so only the first hearing loses its Kalib.
  // The empty QString is null and stands for a missing value.
  tablerows::update(session->db(), QStringLiteral("audimo"), {QStringLiteral("P1"), 1},
                    {{QStringLiteral("Kalib"), QString()}});
  // Goes to the changed row, so the show action meets the missing value.
  ASSERT_TRUE(tablerows::goFirst(t));
  FDataBase->AudimoShowBtnClick();
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(dialogs->boxes().size(), 1);
  const ScriptedDialogs::Box& box = dialogs->boxes().first();
  EXPECT_EQ(box.kind, BoxKind::Error);
  EXPECT_EQ(box.caption, QStringLiteral("Orbanta"));
  // The message names the field that stopped the filling, so the user can find what is missing in
  // the record.
  EXPECT_TRUE(box.text.contains(QStringLiteral("Kalib"))) << box.text.toStdString();
}

TEST_F(ReportPreview, SavesThePageAsPdf) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("raport.pdf"));
  // The folder "brak" is never created, so writing there fails although the name itself is a good
  // one.
  const QString bad = dir.filePath(QStringLiteral("brak/raport.pdf"));
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->VisimoShowBtnClick(); }));
  ReportPreviewDialog* p = presenter->openPreview(*VisimoRaport);
  ASSERT_NE(p, nullptr);
  // The scripted answer has to be set before each click, because the save dialog takes it at once.
  // The three saves run in turn: written, failed and cancelled.
  dialogs->saveNext(good);
  p->savePdfAction()->trigger();
  dialogs->saveNext(bad);
  p->savePdfAction()->trigger();
  dialogs->saveNext(QString());  // cancelled
  p->savePdfAction()->trigger();
  closeWindow(p);
  QFile pdf(good);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // A PDF file starts with these five bytes, so this tells a written document from an empty or
  // foreign file.
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_FALSE(QFile::exists(bad));
  // One box for three saves: the failed one. Success and cancelling are both silent.
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs->lastDialogFilter, QStringLiteral("Pliki PDF (*.pdf)"));
}

// Each child's report is offered under a name of its own, so that saving one
// does not overwrite another's.
TEST_F(ReportPreview, SavingOffersTheNameOfThePersonTheSystemAndTheDay) {
  ASSERT_TRUE(tablerows::goFirst(*FDataBase->VisimoGrid->gridModel()));
  // Each name is made of surname, first name, system and the day of the result. The two cases
  // differ in system and day, taken from the first hearing and the vision result.
  const struct {
    std::function<void()> show;
    reports::ReportForm* form;
    QString name;
  } cases[] = {
      {[this] { FDataBase->AudimoShowBtnClick(); }, AudimoRaport, QStringLiteral("Łęcka Żaneta Audimo 2005-03-01.pdf")},
      {[this] { FDataBase->VisimoShowBtnClick(); }, VisimoRaport, QStringLiteral("Łęcka Żaneta Visimo 2005-04-01.pdf")},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(returnsAtOnce(c.show));
    ReportPreviewDialog* p = presenter->openPreview(*c.form);
    ASSERT_NE(p, nullptr);
    dialogs->saveNext(QString());  // cancelled: only the offer is looked at
    p->savePdfAction()->trigger();
    // lastDialogFolder holds the full path offered to the dialog, so it is split here into the
    // file name and the folder, which is the home folder.
    EXPECT_EQ(QFileInfo(dialogs->lastDialogFolder).fileName(), c.name);
    EXPECT_EQ(QFileInfo(dialogs->lastDialogFolder).absolutePath(), QDir::homePath());
    // Closed before the next case, so each round starts without an open preview.
    closeWindow(p);
  }
  EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// A school's report pages open in a preview window too, beside the others.
TEST_F(ReportPreview, SchoolPagesOpenWithoutWaiting) {
  EXPECT_TRUE(returnsAtOnce([this] { FDataBase->AudimoShowBtnClick(); }));
  // The list takes the pages by value, so the school preview does not depend on what the forms
  // show later.
  const QList<reports::ReportPage> pages{AudimoRaport->page(), VisimoRaport->page()};
  EXPECT_TRUE(
      returnsAtOnce([this, &pages] { TFSchool::previewPages(pages, QStringLiteral("Wyniki badań"), FDataBase); }));
  ReportPreviewDialog* school = nullptr;
  // The school preview is not reached through openPreview, which looks up by form, so it is found
  // by its title among the visible windows.
  for (ReportPreviewDialog* p : visiblePreviews())
    if (p->windowTitle() == QStringLiteral("Wyniki badań")) school = p;
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(school->pages().size(), 2);
  EXPECT_FALSE(school->isModal());
  EXPECT_EQ(visiblePreviews().size(), 2);
  closeWindow(school);
  // Closing the school's pages leaves the hearing preview open and still known to the presenter.
  EXPECT_NE(presenter->openPreview(*AudimoRaport), nullptr);
  closeWindow(presenter->openPreview(*AudimoRaport));
}

// The statistics page is previewed by the same window: a window of the
// statistics window, shown at once, that prints and saves as PDF.
TEST_F(ReportPreview, StatisticsPreviewSavesThePageAsPdf) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  TFStatistics statistics(session->db().path(), school::Choice{});
  // The spy is set up before refresh, so a signal sent early is not missed. The counting ends with
  // `refreshed`, whose first argument tells whether it succeeded.
  QSignalSpy counted(&statistics, &TFStatistics::refreshed);
  statistics.refresh();
  ASSERT_TRUE(counted.wait(60000));
  ASSERT_TRUE(counted.first().first().toBool());
  EXPECT_TRUE(returnsAtOnce([&statistics] { statistics.PrintBtnClick(); }));
  // The preview is a child of the statistics window, not of the database window, so it is looked
  // for there.
  const QPointer<ReportPreviewDialog> p = statistics.findChild<ReportPreviewDialog*>();
  ASSERT_FALSE(p.isNull());
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(p->isModal());
  const QString heading = QStringLiteral("Statystyka badań według: szkoły");
  EXPECT_EQ(p->windowTitle(), heading);
  expectA4Portrait(p->printer());
  ASSERT_NE(p->savePdfAction(), nullptr);
  ASSERT_NE(toolAction(p, "Print"), nullptr);
  keepShot(p, "statistics-preview");

  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("statystyka.pdf"));
  dialogs->saveNext(out);
  p->savePdfAction()->trigger();
  EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
  // The dialog is offered a fixed file name here, without a person's name, since the page is about
  // many children.
  EXPECT_EQ(QFileInfo(dialogs->lastDialogFolder).fileName(), QStringLiteral("statystyka.pdf"));
  EXPECT_EQ(dialogs->lastDialogFilter, QStringLiteral("Pliki PDF (*.pdf)"));
  QProcess text;
  // The last argument "-" sends the text to standard output instead of a file, and UTF-8 is asked
  // for so that the Polish letters can be compared.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), out, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString words = QString::fromUtf8(text.readAllStandardOutput());
  // Finding the heading as text shows that the PDF holds readable letters and not only a picture
  // of the page.
  EXPECT_TRUE(words.contains(heading)) << words.toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("dzieci"))) << words.toStdString();
  closeWindow(p);
}

}  // namespace
