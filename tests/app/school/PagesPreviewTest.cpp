// The preview of a school's report pages: paging, zoom and layouts that fill
// only the pages in view; printing and saving as PDF a page at a time, and
// stopped, leaving no document behind.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "ManyPages.h"
#include "PagesPreviewDialog.h"
#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "db/Loading.h"
#include "reports/PagePainter.h"
#include "reports/TAudimoRaport.h"
#include "school/BatchReports.h"
#include "school/PageStore.h"
#include "school/StoredPages.h"
#include "support/Platform.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// The fixture's 8 results that fill a page and 300 more of Anna Nowak's (AA01) hearing.
constexpr int kPages = 308;

class PagesPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSchoolFixture(path);
    addHearingCopies(path, QStringLiteral("AA01"), kPages - 8);
    db = std::make_unique<DbConnection>(path, DbConnection::kDefaultBusyTimeoutMs);
    auto store = std::make_shared<school::PageStore>();
    QString error;
    ASSERT_TRUE(store->open(&error)) << error.toStdString();
    school::BatchOptions options;
    options.allResults = true;
    QList<school::BatchFailure> failures;
    ASSERT_TRUE(school::collectBatch(*db, {}, options, *store, &failures));
    ASSERT_EQ(store->pageCount(), kPages);
    auto source = std::make_unique<school::StoredPages>(store);
    pages = source.get();
    preview = std::make_unique<PagesPreviewDialog>(std::move(source), QStringLiteral("Wyniki badań"));
    preview->resize(800, 640);
    preview->show();
    view = preview->view();
  }

  QAction* tool(const char* name) const { return preview->findChild<QAction*>(QLatin1String(name)); }
  void paint() const { preview->grab(); }
  bool inView(int page) const { return view->viewport()->rect().intersects(view->pageRect(page)); }

  // The page of a PDF file as a grey image (poppler's pdftoppm).
  static QImage pdfPage(const QString& pdf, int page) {
    QTemporaryDir dir;
    QProcess p;
    const QString stem = dir.filePath(QStringLiteral("page"));
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-r"), QStringLiteral("40"),
                                         QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, stem});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QImage(stem + QStringLiteral(".pgm"));
  }
  static QString pdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  // Runs the work begun until it ends; `during` is called once a few pages are out.
  void finishWork(const std::function<void()>& during = {}) {
    QSignalSpy ended(preview.get(), &PagesPreviewDialog::workEnded);
    auto* progress = preview->findChild<QProgressBar*>(QStringLiteral("WorkProgress"));
    bool once = false;
    const QMetaObject::Connection c = QObject::connect(progress, &QProgressBar::valueChanged, [&](int done) {
      if (during && !once && done >= 3) {
        once = true;
        outAtStop = done;
        during();
      }
    });
    if (preview->busy()) {
      EXPECT_TRUE(ended.wait(120000));
    }
    QObject::disconnect(c);
  }

  TestEnvironment env;
  ScriptedDialogs dialogs;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<DbConnection> db;
  school::StoredPages* pages = nullptr;
  std::unique_ptr<PagesPreviewDialog> preview;
  PageView* view = nullptr;
  int outAtStop = 0;
};

}  // namespace

TEST_F(PagesPreview, PagesZoomAndLayoutsFillOnlyThePagesInView) {
  paint();
  EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("PageCountLabel"))->text().trimmed(), QStringLiteral("/ 308"));
  EXPECT_EQ(view->currentPage(), 1);
  EXPECT_LE(pages->filled(), 2);
  EXPECT_FALSE(tool("PreviousPageAction")->isEnabled());
  EXPECT_TRUE(tool("FitPageAction")->isChecked());
  EXPECT_TRUE(inView(1));

  tool("NextPageAction")->trigger();
  EXPECT_EQ(view->currentPage(), 2);
  preview->pageEdit()->setFocus();
  preview->pageEdit()->selectAll();
  QTest::keyClicks(preview->pageEdit(), QStringLiteral("250"));
  QTest::keyClick(preview->pageEdit(), Qt::Key_Return);
  EXPECT_EQ(view->currentPage(), 250);
  paint();
  EXPECT_TRUE(inView(250));
  EXPECT_FALSE(inView(1));
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(view->currentPage(), 251);
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(view->currentPage(), kPages);
  EXPECT_FALSE(tool("NextPageAction")->isEnabled());
  paint();
  EXPECT_TRUE(inView(kPages));
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_EQ(view->currentPage(), 1);
  // Scrolled by hand, a window's height at a time, the page number follows.
  for (int i = 0; i < 2; ++i) view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view->currentPage(), 3);
  EXPECT_EQ(preview->pageEdit()->text(), QStringLiteral("3"));

  // A zoom of one's own unchecks the fits; fitting the width fills it.
  const qreal fitted = view->zoom();
  tool("ZoomInAction")->trigger();
  EXPECT_DOUBLE_EQ(view->zoom(), fitted * 1.25);
  EXPECT_FALSE(tool("FitPageAction")->isChecked());
  preview->zoomCombo()->lineEdit()->setText(QStringLiteral("200%"));
  Q_EMIT preview->zoomCombo()->lineEdit()->editingFinished();
  EXPECT_DOUBLE_EQ(view->zoom(), 2.0);
  EXPECT_EQ(preview->zoomCombo()->lineEdit()->text(), QStringLiteral("200.0%"));
  EXPECT_EQ(view->currentPage(), 3);
  for (int i = 0; i < 6; ++i) tool("ZoomOutAction")->trigger();
  EXPECT_EQ(view->currentPage(), 3);
  paint();
  tool("FitWidthAction")->trigger();
  EXPECT_NEAR(view->pageRect(3).width(), view->viewport()->width() - 32, 2);
  // Picking the zoom the fit gave is a zoom of one's own all the same.
  view->setZoom(view->zoom());
  EXPECT_FALSE(tool("FitWidthAction")->isChecked());

  // Facing pages: the first page alone on the right, as in a book.
  tool("FacingPagesAction")->trigger();
  tool("FirstPageAction")->trigger();
  paint();
  EXPECT_GT(view->pageRect(1).left(), view->viewport()->width() / 2);
  EXPECT_LT(view->pageRect(2).left(), view->viewport()->width() / 2);
  EXPECT_EQ(view->pageRect(2).top(), view->pageRect(3).top());

  // All pages at a glance: many in view, few filled beside the document's.
  tool("OverviewAction")->trigger();
  paint();
  int shown = 0;
  for (int p = 1; p <= kPages; ++p) shown += inView(p) ? 1 : 0;
  EXPECT_GT(shown, 8);
  EXPECT_LT(shown, kPages / 3);
  EXPECT_LE(pages->filled(), shown + 12);
  EXPECT_LE(view->pagesPainted(), shown + 16);

  // Every tool says what it does in Polish.
  for (QAction* a : preview->toolBar()->actions()) {
    if (!a->isSeparator() && !a->objectName().isEmpty()) {
      EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
    }
  }
  EXPECT_EQ(tool("PrintAction")->text(), QStringLiteral("Wydrukuj"));
  EXPECT_EQ(preview->zoomCombo()->accessibleName(), QStringLiteral("Powiększenie"));
  EXPECT_EQ(preview->pageEdit()->accessibleName(), QStringLiteral("Numer strony"));
}

// Saved as PDF, every page is there, and Anna Nowak's first hearing page is
// the one her single report shows.
TEST_F(PagesPreview, SavedPdfHasEveryPageAndTheSingleReportsPage) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("raporty.pdf"));
  dialogs.saveNext(out);
  tool("SavePdfAction")->trigger();
  EXPECT_EQ(QFileInfo(dialogs.lastDialogFolder).fileName(), QStringLiteral("Raporty.pdf"));
  EXPECT_EQ(dialogs.lastDialogFilter, QStringLiteral("Pliki PDF (*.pdf)"));
  // The window answers while the pages go out.
  EXPECT_TRUE(preview->busy());
  EXPECT_TRUE(preview->stopButton()->isVisible());
  EXPECT_FALSE(tool("PrintAction")->isEnabled());
  finishWork();
  EXPECT_FALSE(preview->busy());
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(pdfInfo(out).contains(QRegularExpression(QStringLiteral("Pages:\\s+308\\n"))))
      << pdfInfo(out).toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("raporty.pdf")});

  LoadedResult<TAudimo> loaded = loadAudimoResult(*db, QStringLiteral("AA01"), 1);
  ASSERT_TRUE(loaded.loaded()) << loaded.reason.toStdString();
  TAudimoRaport form;
  form.FillReport(&loaded.person, &loaded.result);
  const QString single = dir.filePath(QStringLiteral("pojedynczy.pdf"));
  QString error;
  ASSERT_TRUE(reports::writePdfFile(form.page(), form.title(), single, path, &error)) << error.toStdString();
  const QImage expected = pdfPage(single, 1);
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(pdfPage(out, 1), expected);
  EXPECT_NE(pdfPage(out, 2), expected);  // the second hearing result
}

// Stopped by its button, by Escape or by closing the window, a PDF being
// saved leaves no file, and a file that was there stays as it was.
TEST_F(PagesPreview, StoppedPdfLeavesNoDocumentBehind) {
  const struct {
    const char* how;
    std::function<void(PagesPreviewDialog&)> stop;
    bool stillOpen;
  } cases[] = {
      {"button", [](PagesPreviewDialog& p) { p.stopButton()->click(); }, true},
      {"Escape", [](PagesPreviewDialog& p) { QTest::keyClick(&p, Qt::Key_Escape); }, true},
      {"closing", [](PagesPreviewDialog& p) { p.close(); }, false},
  };
  const QByteArray old = QByteArrayLiteral("%PDF-1.4 the report saved yesterday");
  for (const auto& c : cases) {
    for (const bool existed : {false, true}) {
      SCOPED_TRACE(std::string(c.how) + (existed ? ", over an old file" : ""));
      preview->show();
      QTemporaryDir dir;
      const QString out = dir.filePath(QStringLiteral("raporty.pdf"));
      if (existed) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
      }
      dialogs.saveNext(out);
      const int filledBefore = pages->filled();
      tool("SavePdfAction")->trigger();
      ASSERT_TRUE(preview->busy());
      finishWork([&] { c.stop(*preview); });
      EXPECT_FALSE(preview->busy());
      EXPECT_GE(outAtStop, 3);
      EXPECT_LT(pages->filled() - filledBefore, kPages / 2);
      EXPECT_EQ(preview->isVisible(), c.stillOpen);
      if (existed) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("raporty.pdf")});
      } else {
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
      }
      EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
  }
}

// Printing asks for the printer without waiting, prints the pages chosen
// there on A4 portrait and stays open; stopped, a print to a file leaves none.
TEST_F(PagesPreview, PrintsTheChosenPagesAndStopsBeforeTheNext) {
  SKIP_ON_WINDOWS("the print dialog is Windows' own, which the test cannot answer, and pdfinfo is a Linux program");
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("wydruk.pdf"));
  preview->printer()->setOutputFileName(out);
  preview->printer()->setPageOrientation(QPageLayout::Landscape);
  preview->printer()->setPrintRange(QPrinter::PageRange);
  preview->printer()->setFromTo(2, 4);
  const auto printAccepted = [&](const std::function<void()>& during) {
    tool("PrintAction")->trigger();
    // The print dialog asks without stopping anything; printing is its Yes.
    QPrintDialog* ask = nullptr;
    for (QPrintDialog* d : preview->findChildren<QPrintDialog*>())
      if (d->isVisible()) ask = d;
    ASSERT_NE(ask, nullptr);
    ask->accept();
    finishWork(during);
  };
  printAccepted({});
  EXPECT_TRUE(preview->isVisible());
  const QString said = pdfInfo(out);
  EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << said.toStdString();
  EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))))
      << said.toStdString();
  EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Portrait);

  QFile::remove(out);
  preview->printer()->setPrintRange(QPrinter::AllPages);
  printAccepted([&] { preview->stopButton()->click(); });
  EXPECT_GE(outAtStop, 3);
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PagesPreview, TabReachesTheToolsWithoutTheMouse) {
  preview->activateWindow();
  QCoreApplication::processEvents();
  view->setFocus();
  QAction* print = tool("PrintAction");
  ASSERT_NE(print, nullptr);
  bool reached = false;
  for (int i = 0; i < 40 && !reached; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const auto* b = qobject_cast<QToolButton*>(QApplication::focusWidget());
    reached = b != nullptr && b->defaultAction() == print;
  }
  EXPECT_TRUE(reached) << "Tab never reached the print tool";
}
