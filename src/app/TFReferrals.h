#pragma once

#include <QDialog>
#include <functional>

#include "reports/ReportPage.h"
#include "school/Referrals.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The children to refer: one row per child and system whose latest result
// has a finding (or cannot be read), printable one page per school and
// saved as CSV.
class TFReferrals : public QDialog {
  Q_OBJECT

 public:
  // `databasePath`: the database in use, never saved over.
  explicit TFReferrals(const QString& databasePath, QWidget* parent = nullptr);

  void setReferrals(const QList<school::Referral>& referrals);
  const QList<school::Referral>& referrals() const { return referrals_; }

  using Previewer = std::function<void(const QList<reports::ReportPage>& pages, const QString& title)>;
  void setPreviewer(Previewer previewer) { previewer_ = std::move(previewer); }

  void PrintBtnClick();
  void SaveCsvBtnClick();

  QLabel* CountLabel = nullptr;
  QTableWidget* Table = nullptr;
  QPushButton* PrintBtn = nullptr;
  QPushButton* SaveCsvBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 private:
  QString databasePath_;
  QList<school::Referral> referrals_;
  Previewer previewer_;
};
