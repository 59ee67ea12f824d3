#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "reports/ReportPage.h"
#include "school/Statistics.h"

class QComboBox;
class QPushButton;
class QTableWidget;
namespace tasks {
template <typename T>
class BackgroundWork;
}  // namespace tasks

// The chart of a statistics window: the share of children with a finding
// per group and system.
class StatisticsChart : public QWidget {
  Q_OBJECT

 public:
  explicit StatisticsChart(QWidget* parent = nullptr);
  void setStatistics(const school::Statistics& stats);
  QSize sizeHint() const override { return {700, 260}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  school::Statistics stats_;
};

// Statistics of the chosen children per province, school or sex: a table,
// the chart, printing and CSV.
class TFStatistics : public QDialog {
  Q_OBJECT

 public:
  TFStatistics(const QString& databasePath, const school::Choice& choice, QWidget* parent = nullptr);
  ~TFStatistics() override;  // waits for a count under way

  // Counts anew for the grouping chosen, on a thread of its own with its own
  // connection; refreshed() tells the end, false (after an error box) when
  // the database failed. The grouping and the buttons wait meanwhile.
  void refresh();
  bool refreshing() const { return task_ != nullptr; }
  const school::Statistics& statistics() const { return stats_; }

  // Prints the page; tests put in their own to look at it.
  using Printer = std::function<void(const school::Statistics& stats, const QString& heading)>;
  void setPrinter(Printer printer) { printer_ = std::move(printer); }
  void PrintBtnClick();
  void SaveCsvBtnClick();

  QComboBox* GroupCombo = nullptr;
  QTableWidget* Table = nullptr;
  StatisticsChart* Chart = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* SaveCsvBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 Q_SIGNALS:
  void refreshed(bool counted);

 private:
  QString heading() const;
  void showStatistics();

  QString databasePath_;
  std::unique_ptr<tasks::BackgroundWork<school::Statistics>> task_;
  school::Choice choice_;
  school::Statistics stats_;
  Printer printer_;
};
