// The database window's show actions with the report forms and their preview.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "AppFixture.h"
#include "Globals.h"
#include "ReportFormsPresenter.h"
#include "ReportPreviewDialog.h"
#include "TFDataBase.h"
#include "db/TDM.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

namespace {

class ReportPreview : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    createInstances();
    DM->loginFlag = true;
    presenter = FDataBase->findChild<ReportFormsPresenter*>();
    ASSERT_NE(presenter, nullptr);
    addPerson();
    addHearing(1, QStringLiteral("1"));
    addHearing(2, QStringLiteral("0"));
    addVision(1);
    ASSERT_TRUE(DM->PersonTable.first());
    ASSERT_TRUE(DM->AudimoTable.first());
    // Whatever a step does while a preview is open runs from this hook.
    QObject::connect(presenter, &ReportFormsPresenter::previewOpened, presenter, [this](ReportPreviewDialog* p) {
      opened << p->windowTitle();
      if (steps.empty()) {
        ADD_FAILURE() << "no step for the preview of " << p->windowTitle().toStdString();
        p->reject();
        return;
      }
      const auto step = steps.front();
      steps.pop_front();
      step(p);
    });
  }

  void set(TTable& t, const char* field, const QVariant& v) { t.setField(QLatin1String(field), v); }

  void addPerson() {
    TTable& t = DM->PersonTable;
    t.append();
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
    t.post();
  }

  void addHearing(int nr, const QString& kalib) {
    TTable& t = DM->AudimoTable;
    t.append();
    set(t, "Id", QStringLiteral("P1"));
    set(t, "Nr", nr);
    for (const char* f : {"Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5", "Pyt6"}) set(t, f, QStringLiteral("A"));
    for (const char* f : {"BID_X", "BID_Y", "BID_Z"}) set(t, f, QStringLiteral("1"));
    set(t, "Kalib", kalib);
    set(t, "TestWord", 50.0);
    set(t, "TestIlustr", -1.0);
    set(t, "SID", QStringLiteral("5"));
    set(t, "DataBad", QStringLiteral("2005-03-0%1").arg(nr));
    t.post();
  }

  void addVision(int nr) {
    TTable& t = DM->VisimoTable;
    t.append();
    set(t, "Id", QStringLiteral("P1"));
    set(t, "Nr", nr);
    for (const char* f : {"Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5", "Pyt6"}) set(t, f, QStringLiteral("B"));
    set(t, "Anaglif", QStringLiteral("7"));
    set(t, "DataBad", QStringLiteral("2005-04-01"));
    t.post();
  }

  static int visiblePreviews() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<ReportPreviewDialog*>(w) != nullptr && w->isVisible()) ++n;
    return n;
  }

  ReportFormsPresenter* presenter = nullptr;
  std::deque<std::function<void(ReportPreviewDialog*)>> steps;
  QStringList opened;
};

TEST_F(ReportPreview, ShowActionPreviewsTheFilledPageAndReleasesTheRecordsWhenClosed) {
  steps.push_back([](ReportPreviewDialog* p) {
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(p->isModal());
    EXPECT_EQ(p->parentWidget(), FDataBase);
    EXPECT_EQ(p->page().text(QStringLiteral("ImieLabel")), QStringLiteral("Żaneta"));
    EXPECT_EQ(p->page().text(QStringLiteral("WojewodztwoLabel")), QStringLiteral("łódzkie"));
    EXPECT_EQ(p->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/2"));
    EXPECT_EQ(p->page().text(QStringLiteral("TestWordLabel")), QStringLiteral("50%"));
    EXPECT_NE(DM->currentPerson, nullptr);  // held while the preview waits
    EXPECT_NE(p->savePdfAction(), nullptr);
    p->reject();
  });
  FDataBase->AudimoShowBtnClick();
  EXPECT_EQ(opened, QStringList{QStringLiteral("Wyniki badania w systemie \"Audimo 2005\"")});
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(visiblePreviews(), 0);
  EXPECT_EQ(DM->currentPerson, nullptr);
  EXPECT_EQ(DM->currentAudimo, nullptr);
  EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReportPreview, OnePreviewPerFormThatKeepsItsPageWhileOtherSystemsStillShow) {
  steps.push_back([this](ReportPreviewDialog* hearing) {
    // The same system again, on the other result: the form is filled anew,
    // no second preview opens, the open one keeps its page.
    ASSERT_TRUE(DM->AudimoTable.last());
    FDataBase->AudimoShowBtnClick();
    EXPECT_EQ(visiblePreviews(), 1);
    EXPECT_EQ(AudimoRaport->page().text(QStringLiteral("NrLabel")), QStringLiteral("2/2"));
    EXPECT_EQ(AudimoRaport->page().text(QStringLiteral("KalibLabel")), QStringLiteral("nie ma kalibratora"));
    EXPECT_EQ(hearing->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/2"));
    EXPECT_EQ(presenter->openPreview(*AudimoRaport), hearing);

    // Another system opens its own preview beside it.
    steps.push_back([](ReportPreviewDialog* vision) {
      EXPECT_EQ(visiblePreviews(), 2);
      EXPECT_EQ(vision->page().text(QStringLiteral("Anaglif3Label")), QStringLiteral("dobrze"));
      EXPECT_EQ(vision->page().text(QStringLiteral("NrLabel")), QStringLiteral("1/1"));
      vision->reject();
    });
    FDataBase->VisimoShowBtnClick();
    EXPECT_EQ(visiblePreviews(), 1);
    EXPECT_TRUE(hearing->isVisible());
    hearing->reject();
  });
  FDataBase->AudimoShowBtnClick();
  EXPECT_EQ(opened.size(), 2);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(visiblePreviews(), 0);
  EXPECT_EQ(DM->currentPerson, nullptr);
  EXPECT_EQ(DM->currentAudimo, nullptr);
  EXPECT_EQ(DM->currentVisimo, nullptr);
  EXPECT_EQ(presenter->openPreview(*AudimoRaport), nullptr);
}

TEST_F(ReportPreview, FillThatStopsIsShownAsAnErrorWithoutPreview) {
  TTable& t = DM->AudimoTable;
  ASSERT_TRUE(t.first());
  t.edit();
  t.setField(QStringLiteral("Kalib"), QString());
  t.post();
  ASSERT_TRUE(t.first());
  FDataBase->AudimoShowBtnClick();
  EXPECT_TRUE(opened.isEmpty());
  ASSERT_EQ(dialogs->boxes().size(), 1);
  const ScriptedDialogs::Box& box = dialogs->boxes().first();
  EXPECT_EQ(box.kind, BoxKind::Error);
  EXPECT_EQ(box.caption, QStringLiteral("Orbanta"));
  EXPECT_TRUE(box.text.contains(QStringLiteral("Kalib"))) << box.text.toStdString();
  // The records stay until the next show action.
  EXPECT_NE(DM->currentAudimo, nullptr);
}

TEST_F(ReportPreview, SavesThePageAsPdf) {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("raport.pdf"));
  const QString bad = dir.filePath(QStringLiteral("brak/raport.pdf"));
  steps.push_back([&](ReportPreviewDialog* p) {
    dialogs->saveNext(good);
    p->savePdfAction()->trigger();
    dialogs->saveNext(bad);
    p->savePdfAction()->trigger();
    dialogs->saveNext(QString());  // cancelled
    p->savePdfAction()->trigger();
    p->reject();
  });
  FDataBase->VisimoShowBtnClick();
  QFile pdf(good);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_FALSE(QFile::exists(bad));
  EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(" Błąd zapisu do pliku. ")});
  EXPECT_EQ(dialogs->lastDialogFilter, QStringLiteral("Pliki PDF (*.pdf)"));
}

}  // namespace
