// The program's main path walked with the keyboard alone: every step is a key
// pressed on whatever holds the keyboard focus, never a click or a call.
#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "AppFixture.h"
#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "PanelButton.h"
#include "ReportPreviewDialog.h"
#include "StartUp.h"
#include "TFDataBase.h"
#include "TFMain.h"
#include "TPassForm.h"
#include "db/DbConnection.h"
#include "results/Windows1250.h"
#include "settings/Settings.h"

namespace {

const QString kVisionLine =
    QStringLiteral("KW_105_3_12345678901_W_Łucja_Żak_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_");

QWidget* focused() { return QApplication::focusWidget(); }

// True when `window` is the active window and something in it has the focus.
bool atKeyboard(QWidget* window) {
  // A desktop's window manager gives the keyboard back to the window under a
  // dialog that closed; the offscreen platform leaves no window active.
  if (window != nullptr && window->isVisible() && QApplication::activeWindow() == nullptr) window->activateWindow();
  return window != nullptr && window->isVisible() && QApplication::activeWindow() == window && focused() != nullptr &&
         focused()->window() == window;
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* f = focused();
  if (f == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard focus";
    return;
  }
  QTest::keyClick(f, static_cast<Qt::Key>(key), modifiers);
}

void type(const QString& text) {
  for (const QChar c : text) QTest::keyClick(focused(), c.toLatin1());
}

// Tab (or Shift+Tab) until `reached` holds for the focused widget.
bool tabUntil(const std::function<bool(QWidget*)>& reached, bool backwards = false) {
  for (int i = 0; i < 40; ++i) {
    if (focused() != nullptr && reached(focused())) return true;
    press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
  }
  return focused() != nullptr && reached(focused());
}

bool tabTo(QWidget* target, bool backwards = false) {
  const bool reached = tabUntil([target](QWidget* w) { return w == target; }, backwards);
  EXPECT_TRUE(reached) << "Tab never reached " << target->objectName().toStdString();
  return reached;
}

// Steps run one after another as soon as each is ready, also inside the
// loops of the modal windows the keys open.
class KeyboardScript : public QObject {
 public:
  struct Step {
    const char* what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  explicit KeyboardScript(QList<Step> steps) : steps_(std::move(steps)) {}

  void start() { schedule(); }
  bool finished() const { return next_ >= steps_.size() || gaveUp_; }

 private:
  void schedule() {
    QTimer::singleShot(5, this, [this] { tick(); });
  }

  void tick() {
    if (finished()) return;
    if (!steps_[next_].ready()) {
      // A bound on rounds, not a time: a step that never becomes ready ends the walk.
      if (++waited_ > 1000) {
        ADD_FAILURE() << "never ready: " << steps_[next_].what;
        gaveUp_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) d->reject();
        return;
      }
      schedule();
      return;
    }
    waited_ = 0;
    const Step& step = steps_[next_++];
    // The next step is due even while this one's key opens a window of its own.
    schedule();
    SCOPED_TRACE(step.what);
    step.act();
  }

  QList<Step> steps_;
  qsizetype next_ = 0;
  int waited_ = 0;
  bool gaveUp_ = false;
};

ReportPreviewDialog* activePreview() { return qobject_cast<ReportPreviewDialog*>(QApplication::activeWindow()); }

ReportPreviewDialog* visiblePreview() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<ReportPreviewDialog*>(w); p != nullptr && p->isVisible()) return p;
  return nullptr;
}

}  // namespace

using KeyboardPath = AppFixture;

TEST_F(KeyboardPath, LoginImportSearchReportSaveAndCloseWithKeysAlone) {
  const std::optional<QString> password = settings::initialPassword();
  ASSERT_TRUE(password.has_value());
  const QString incoming = env->makeDir(QStringLiteral("przyniesione"));
  const QString file =
      putFile(incoming, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  createInstances();
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("raport.pdf"));
  dialogs->chooseNext(file);
  dialogs->saveNext(pdf);

  int persons = -1;
  int gridRow = -1;
  bool toolReached = false;
  [[maybe_unused]] bool printAsked = false;  // not asked on Windows
  QString previewTitle;
  KeyboardScript script({
      {"log in", [this] { return atKeyboard(PassForm); },
       [&] {
         type(*password);
         press(Qt::Key_Return);
       }},
      {"import a file", [this] { return atKeyboard(FMain); },
       [&] {
         if (tabTo(FMain->LoadBtn)) press(Qt::Key_Space);
         persons = FDataBase->PersonGrid->gridModel()->recordCount();
       }},
      {"open the database window", [this] { return atKeyboard(FMain); },
       [this] {
         if (tabTo(FMain->DatabaseBtn, true)) press(Qt::Key_Return);
       }},
      {"search", [this] { return atKeyboard(FDataBase); },
       [this] {
         if (!tabTo(FDataBase->PESELEdit)) return;
         type(QStringLiteral("12345678901"));
         press(Qt::Key_Return);
       }},
      {"move in the grids and open the report", [this] { return atKeyboard(FDataBase); },
       [&] {
         if (!tabTo(FDataBase->PersonGrid, true)) return;
         press(Qt::Key_End);
         press(Qt::Key_Home);
         if (!tabTo(FDataBase->VisimoGrid)) return;
         press(Qt::Key_Down);
         press(Qt::Key_Up);
         gridRow = FDataBase->VisimoGrid->currentIndex().row();
         if (tabTo(FDataBase->VisimoShowBtn, true)) press(Qt::Key_Space);
       }},
      {"save the report as PDF", [] { return atKeyboard(activePreview()); },
       [&] {
         previewTitle = activePreview()->windowTitle();
         toolReached = tabUntil([](QWidget* w) { return qobject_cast<QToolButton*>(w) != nullptr; });
         press(Qt::Key_S, Qt::ControlModifier);
#ifndef Q_OS_WIN
         // Windows' own print dialog cannot be answered from here.
         press(Qt::Key_P, Qt::ControlModifier);
#endif
       }},
#ifndef Q_OS_WIN
      {"leave the print dialog", [] { return atKeyboard(qobject_cast<QPrintDialog*>(QApplication::activeWindow())); },
       [&] {
         printAsked = true;
         press(Qt::Key_Escape);
       }},
#endif
      {"close the report", [] { return atKeyboard(visiblePreview()); }, [] { press(Qt::Key_Escape); }},
      {"close the database window", [this] { return atKeyboard(FDataBase); }, [this] { press(Qt::Key_Escape); }},
      {"end the program", [this] { return atKeyboard(FMain); },
       [&] {
         dialogs->answerNext(true);
         // The imported file went to the archive: the clean-up is offered and declined.
         if (countTxt(archiveDir) > 0 && countTxt(resultsDir) == 0) dialogs->answerNext(false);
         if (tabTo(FMain->ExitBtn)) press(Qt::Key_Space);
       }},
  });
  script.start();
  ASSERT_TRUE(startup::run(*session));
  FMain->show();
  while (!script.finished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  EXPECT_EQ(persons, 1);
  EXPECT_EQ(FDataBase->PersonGrid->gridModel()->recordCount(), 1);
  EXPECT_EQ(gridRow, 0);
  EXPECT_TRUE(previewTitle.contains(QStringLiteral("Visimo"))) << previewTitle.toStdString();
  EXPECT_TRUE(toolReached) << "the preview's tool bar took no focus";
#ifndef Q_OS_WIN
  EXPECT_TRUE(printAsked);
#endif
  QFile saved(pdf);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "Ctrl+S saved nothing";
  EXPECT_TRUE(saved.read(5) == "%PDF-");
  EXPECT_FALSE(FMain->isVisible());
  EXPECT_FALSE(FDataBase->isVisible());
}
