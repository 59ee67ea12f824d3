// The school window's reports of a whole database, every result: from the
// click on "Raporty..." to the preview's first screen painted, and the memory
// the program took for it at most. Uses only what the school window has had
// since it first showed reports, so the same source builds against an older
// program for the figures side by side (run.sh).
//   ORBANTA_BENCH_DB=/tmp/school.sqlite bench_preview [--save-pdf FILE]

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "TFSchool.h"
#include "db/DbConnection.h"
#include "shell/Dialogs.h"

namespace {

// Answers every box at once: the bench waits for nobody.
class Silent : public Dialogs {
 public:
  BoxAnswer showBox(BoxKind, const QString&, const QString& text, BoxAnswer) override {
    std::fprintf(stderr, "box: %s\n", qPrintable(text.left(200)));
    return BoxAnswer::Ok;
  }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
};

// The peak of the program's resident memory, in megabytes (Linux).
double peakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

QDialog* shownPreview(const QWidget* school) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d != school && d->isVisible()) return d;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Silent silent;
  setDialogs(&silent);
  DbConnection db(qEnvironmentVariable("ORBANTA_BENCH_DB"), DbConnection::kDefaultBusyTimeoutMs,
                  DbConnection::Access::ReadOnly);
  TFSchool school(db);
  school.begin({});
  school.AllResultsCheck->setChecked(true);
  school.show();

  QElapsedTimer clock;
  clock.start();
  qint64 collected = -1;
  QObject::connect(&school, &TFSchool::workFinished, [&] { collected = clock.elapsed(); });
  school.ReportsBtnClick();
  QEventLoop wait;
  QObject::connect(&school, &TFSchool::workFinished, &wait, &QEventLoop::quit);
  if (school.working()) wait.exec();
  QDialog* preview = shownPreview(&school);
  if (preview == nullptr) {
    std::fprintf(stderr, "no preview shown\n");
    return 1;
  }
  preview->resize(900, 1000);
  preview->grab();  // the first screen, painted
  const qint64 shown = clock.elapsed();
  std::printf("pages read and checked: %.2f s\nfirst screen of the preview: %.2f s\npeak memory: %.0f MB\n",
              collected / 1000.0, shown / 1000.0, peakMegabytes());
  return 0;
}
