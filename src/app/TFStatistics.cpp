/*
 * Shows the examination figures of the chosen children as a table and a chart, and passes them on
 * for printing or saving. Creating the window counts nothing: the caller starts the first count
 * with refresh(), and a change of the grouping starts the later ones. refresh() counts on a worker
 * thread and, back in the window, puts the outcome in stats_. The table, the chart, the printed
 * page and the saved file are all made from that one copy, so none of them reads the database
 * again.
 */
#include "TFStatistics.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "DocumentSave.h"
#include "ReportPreviewDialog.h"
#include "ScreenFit.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "school/StatisticsPainter.h"
#include "sheets/SchoolSheets.h"
#include "shell/Dialogs.h"
#include "tasks/BackgroundWork.h"

StatisticsChart::StatisticsChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Chart"));
  setMinimumHeight(200);
}

// Keeps a copy, so the chart can repaint at any time without the window that counted. update()
// only queues the repaint; paintEvent() draws later from the copy.
void StatisticsChart::setStatistics(const school::Statistics& stats) {
  stats_ = stats;
  update();
}

void StatisticsChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The margins are 8 pixels on the left, top and right and 4 at the bottom: a chart of 700 x 260
  // leaves 684 x 248 to draw in, starting at (8, 8).
  school::paintChart(stats_, painter, QRectF(rect()).adjusted(8, 8, -8, -4));
}

TFStatistics::TFStatistics(const QString& databasePath, const school::Choice& choice, QWidget* parent)
    : QDialog(parent), databasePath_(databasePath), choice_(choice) {
  setObjectName(QStringLiteral("TFStatistics"));
  setWindowTitle(QStringLiteral("Statystyka"));

  GroupCombo = new QComboBox(this);
  GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
  // The item data carries the enum value that refresh() casts back, so the order and the wording
  // of the items can change without touching the counting.
  GroupCombo->addItem(QStringLiteral("województwa"), static_cast<int>(school::GroupBy::Province));
  GroupCombo->addItem(QStringLiteral("szkoły"), static_cast<int>(school::GroupBy::School));
  GroupCombo->addItem(QStringLiteral("płci"), static_cast<int>(school::GroupBy::Sex));
  // Chosen before the signal is connected below, so that setting the default, schools, doesn't
  // start a count.
  GroupCombo->setCurrentIndex(1);
  Table = new QTableWidget(this);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->verticalHeader()->setVisible(false);
  Chart = new StatisticsChart(this);

  const auto button = [this](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the window
    // would then press one of them.
    b->setAutoDefault(false);
    return b;
  };
  PrintBtn = button(QStringLiteral("PrintBtn"), QStringLiteral("Drukuj..."));
  SaveCsvBtn = button(QStringLiteral("SaveCsvBtn"), QStringLiteral("Zapisz tabelę..."));
  CloseBtn = button(QStringLiteral("CloseBtn"), QStringLiteral("Zamknij"));
  QFont bold = CloseBtn->font();
  bold.setBold(true);
  CloseBtn->setFont(bold);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Grupuj według:"), this));
  top->addWidget(GroupCombo);
  top->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PrintBtn);
  buttons->addWidget(SaveCsvBtn);
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Table, 1);
  layout->addWidget(Chart, 1);
  layout->addLayout(buttons);

  connect(GroupCombo, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(PrintBtn, &QPushButton::clicked, this, &TFStatistics::PrintBtnClick);
  connect(SaveCsvBtn, &QPushButton::clicked, this, &TFStatistics::SaveCsvBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);

  // The printer used unless setPrinter() puts in another. The page function holds its own copies
  // of the figures and the title, so a preview left open keeps its page when the grouping is
  // counted anew.
  printer_ = [this](const school::Statistics& stats, const QString& title) {
    // The report pages' preview, which also saves as PDF; a window of this
    // one, shown without waiting.
    auto* preview = new ReportPreviewDialog(
        1, [stats, title](int, QPainter& painter) { school::paintStatisticsPage(stats, title, painter); }, title,
        QStringLiteral("statystyka.pdf"), this);
    preview->setDatabaseInUse(databasePath_);
    // Each print opens a new preview; without this, closed ones would stay in memory as children
    // of this window until it goes.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
  };
  resize(screenfit::fittedSize(this, {1000, 640}));
}

// Defined here, where BackgroundWork is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the task.
TFStatistics::~TFStatistics() = default;

QString TFStatistics::heading() const {
  return QStringLiteral("Statystyka badań według: ") + GroupCombo->currentText();
}

// A call during a count is dropped, not queued. The grouping is read here, on the window's thread,
// because the worker must not touch widgets.
void TFStatistics::refresh() {
  if (task_ != nullptr) return;
  const auto by = static_cast<school::GroupBy>(GroupCombo->currentData().toInt());
  task_ = std::make_unique<tasks::BackgroundWork<school::Statistics>>();
  for (QWidget* w :
       {static_cast<QWidget*>(GroupCombo), static_cast<QWidget*>(PrintBtn), static_cast<QWidget*>(SaveCsvBtn)})
    w->setEnabled(false);
  task_->onFinished([this] {
    // Taken out of task_ first, so refreshing() is already false when refreshed() is emitted and a
    // slot may call refresh() again. The local keeps the task alive until its error or outcome has
    // been read.
    const std::unique_ptr<tasks::BackgroundWork<school::Statistics>> task = std::move(task_);
    for (QWidget* w :
         {static_cast<QWidget*>(GroupCombo), static_cast<QWidget*>(PrintBtn), static_cast<QWidget*>(SaveCsvBtn)})
      w->setEnabled(true);
    if (task->failed()) {
      showStandardError(task->error());
      // After a failure stats_, the table and the chart are left as they were.
      Q_EMIT refreshed(false);
      return;
    }
    stats_ = task->takeOutcome();
    showStatistics();
    Q_EMIT refreshed(true);
  });
  // Counted on a connection of its own, opened there for reading: a
  // connection belongs to the thread that made it.
  task_->start([path = databasePath_, chosen = choice_, by](tasks::WorkControl&) {
    DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
    return school::computeStatistics(db, chosen, by);
  });
}

void TFStatistics::showStatistics() {
  // The grouping comes from the figures themselves, not from the combo box, so the header fits the
  // rows that were counted.
  const school::GroupBy by = stats_.by;
  const QStringList header = school::statisticsHeader(by);
  Table->clear();
  Table->setColumnCount(static_cast<int>(header.size()));
  Table->setHorizontalHeaderLabels(header);
  QList<school::StatsRow> rows = stats_.rows;
  // The total goes last, after the groups: three groups give four rows, and row 3 is the bold one.
  // With no groups the total stands alone in row 0.
  rows << stats_.total;
  Table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = school::statisticsCells(rows[r]);
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Column 0 keeps the default left alignment; the columns after it are set to the right so
      // that their digits line up.
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (r == rows.size() - 1) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      Table->setItem(r, c, item);
    }
  }
  Table->resizeColumnsToContents();
  Chart->setStatistics(stats_);
}

void TFStatistics::PrintBtnClick() { printer_(stats_, heading()); }

void TFStatistics::SaveCsvBtnClick() {
  const QString path = dialogs().saveFile(QStringLiteral("Zapisz statystykę"),
                                          QDir::home().filePath(QStringLiteral("statystyka.xlsx")), tableFileFilter());
  // An empty path means the operator cancelled, and nothing is written.
  if (path.isEmpty()) return;
  // saveTable() gets a writer for each format, CSV and workbook, both working from stats_.
  saveTable(
      path, databasePath_, [this](QIODevice& out) { return school::writeStatisticsCsv(stats_, out); },
      [this](sheets::Workbook& book) { return sheets::addStatisticsSheets(book, stats_); });
}
