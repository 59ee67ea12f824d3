#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "reports/ReportPage.h"
#include "school/Choice.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class PagesPreviewDialog;
class ReportPreviewDialog;
class DbConnection;
class TFStatistics;
namespace tasks {
class WorkControl;
template <typename T>
class BackgroundWork;
}  // namespace tasks
namespace school {
struct BatchFailure;
class PageStore;
}  // namespace school

// Work for a whole school: chooses the children (the database window's
// selection or search, the school, the province, the days of examination)
// and, for them, prints the reports at once, lists the children to refer
// and shows the statistics.
class TFSchool : public QDialog {
  Q_OBJECT

 public:
  // What the database window hands over when the window is opened.
  struct Start {
    QStringList selectedIds;        // the person grid's selection, in grid order
    QString pesel, imie, nazwisko;  // the search in force
  };

  explicit TFSchool(DbConnection& db, QWidget* parent = nullptr);
  ~TFSchool() override;

  // Takes the database window's selection and search; the criteria of the
  // school, province and days stay as the operator left them.
  void begin(const Start& start);
  // The children the controls choose now.
  school::Choice choice() const;

  // The report pages and the statistics are worked out on a thread of their
  // own; the buttons answer at once and workFinished() tells the end.
  // Closing the window (Escape, "Zamknij") stops the pages being read or
  // filled, and none is shown.
  void ReportsBtnClick();
  void ReferralsBtnClick();
  void StatsBtnClick();
  void LettersBtnClick();
  void LetterSettingsBtnClick();
  bool working() const { return task_ != nullptr || stats_ != nullptr; }

  // Shows pages in a preview (the referrals' list); tests put in their own to look at the pages.
  using Previewer = std::function<void(const QList<reports::ReportPage>& pages, const QString& title)>;
  void setPreviewer(Previewer previewer) { previewer_ = std::move(previewer); }
  // Shows the children's report pages, kept in a store, in a preview; tests put in their own.
  using PagesPreviewer = std::function<void(std::shared_ptr<const school::PageStore> store, const QString& title)>;
  void setPagesPreviewer(PagesPreviewer previewer) { pagesPreviewer_ = std::move(previewer); }
  // Opens a window modally; tests put in their own to drive it.
  using Opener = std::function<void(QDialog& window)>;
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  QCheckBox* SelectionCheck = nullptr;
  QCheckBox* SearchCheck = nullptr;
  QComboBox* SzkolaCombo = nullptr;
  QLineEdit* SzkolaNrEdit = nullptr;
  QLineEdit* KodEdit = nullptr;
  QComboBox* WojewodztwoCombo = nullptr;
  QCheckBox* OdCheck = nullptr;
  QDateEdit* OdDate = nullptr;
  QCheckBox* DoCheck = nullptr;
  QDateEdit* DoDate = nullptr;
  QCheckBox* AudimoCheck = nullptr;
  QCheckBox* VisimoCheck = nullptr;
  QCheckBox* FonimoCheck = nullptr;
  QCheckBox* AllResultsCheck = nullptr;
  QProgressBar* Progress = nullptr;
  QPushButton* ReportsBtn = nullptr;
  QPushButton* ReferralsBtn = nullptr;
  QPushButton* StatsBtn = nullptr;
  QPushButton* LettersBtn = nullptr;
  QPushButton* LetterSettingsBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  // Shows pages in a report preview window of `parent` and returns it at
  // once; the window goes away when closed, or with its parent.
  static ReportPreviewDialog* previewPages(const QList<reports::ReportPage>& pages, const QString& title,
                                           QWidget* parent);
  // The same for report pages kept in a store: only the pages in view are filled.
  static PagesPreviewDialog* previewStoredPages(std::shared_ptr<const school::PageStore> store, const QString& title,
                                                QWidget* parent);

  // Escape and "Zamknij": stops the pages being read or filled, and closes.
  void reject() override;

 Q_SIGNALS:
  // The pages or the statistics begun are shown (or their error).
  void workFinished();

 private:
  QGroupBox* buildChoiceGroup();
  QGroupBox* buildSystemsGroup();
  QLayout* buildButtons();
  // Reads on a connection of the work's own.
  using Job = std::function<void(DbConnection& db, const tasks::WorkControl& control)>;
  void startWork(Job job, std::function<void()> done);
  void showReports(const std::shared_ptr<school::PageStore>& store, const QList<school::BatchFailure>& failures);
  void setWorking(bool working);

  std::unique_ptr<tasks::BackgroundWork<void>> task_;
  TFStatistics* stats_ = nullptr;  // counting before it opens
  DbConnection& db_;
  Start start_;
  Previewer previewer_;
  PagesPreviewer pagesPreviewer_;
  Opener opener_;
};
