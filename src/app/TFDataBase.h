#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

#include "results/Records.h"
#include "results/ScreeningSystem.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;
class BackgroundCounter;
class ClickableLineEdit;
class DataGrid;
class DataGridModel;
class DbConnection;
class DoubleClickGuard;
class PanelButton;
class ReportPresenter;
class TFSchool;

// The database window: lists the examined persons (narrowed by a search on
// PESEL, first name and surname), the results of the current person in each
// screening system, deletes selected persons with all their results or
// selected results, and hands a person and one result to the report.
//
// It owns the models of its four grids over the window thread's connection,
// so the search filter, the edits and the current rows stay as they are
// between showings. The selections do not: rows chosen for a delete are
// chosen again after closing. When the person grid's current row changes,
// the window shows that person's results in the three result grids.
//
// Show actions: each "Prezentacja wyników..." button loads the current person
// and the current result of its system by their keys into records of the
// action's own, then calls the ReportPresenter set with setReportPresenter()
// (presentAudimo, presentVisimo or presentFonimo) to fill and preview the
// report. Until a presenter is set, the action ends after loading.
class TFDataBase : public QDialog {
  Q_OBJECT

 public:
  explicit TFDataBase(DbConnection& db, QWidget* parent = nullptr);
  ~TFDataBase() override;

  // `presenter` is not owned; nullptr restores loading only.
  void setReportPresenter(ReportPresenter* presenter);

  void SearchBtnClick();
  void ClearBtnClick();
  void PESELEditClick();
  void ImieEditClick();
  void NazwiskoEditClick();
  void DeletePersonBtnClick();
  void DeleteAudimoBtnClick();
  void DeleteVisimoBtnClick();
  void DeleteFonimoBtnClick();
  void CloseBtnClick();
  void AudimoShowBtnClick();
  void VisimoShowBtnClick();
  void FonimoShowBtnClick();
  // Opens the work for a whole school with the grid's selection and the search in force.
  void SchoolBtnClick();
  // Makes the person `id` and its result `nr` of `system` the current rows
  // of the grids (after a store elsewhere through the same connection); a
  // row the search hides leaves its grid where it was.
  void showStored(const QString& id, screening::System system, int nr);
  // The school window, made on first use; nullptr before.
  TFSchool* schoolWindow() const { return school_; }

  QGroupBox* PersonGrp = nullptr;
  DataGrid* PersonGrid = nullptr;
  QPushButton* DeletePersonBtn = nullptr;
  QLabel* Label1 = nullptr;
  ClickableLineEdit* PESELEdit = nullptr;
  QLabel* ImieLabel = nullptr;
  ClickableLineEdit* ImieEdit = nullptr;
  QLabel* NazwiskoLabel = nullptr;
  ClickableLineEdit* NazwiskoEdit = nullptr;
  QPushButton* SearchBtn = nullptr;
  QPushButton* ClearBtn = nullptr;

  QGroupBox* AudimoGrp = nullptr;
  QLabel* Image1 = nullptr;
  PanelButton* AudimoShowBtn = nullptr;
  DataGrid* AudimoGrid = nullptr;
  PanelButton* DeleteAudimoBtn = nullptr;

  QGroupBox* VisimoGrp = nullptr;
  QLabel* Image2 = nullptr;
  PanelButton* VisimoShowBtn = nullptr;
  DataGrid* VisimoGrid = nullptr;
  PanelButton* DeleteVisimoBtn = nullptr;

  QGroupBox* FonimoGrp = nullptr;
  QLabel* Image3 = nullptr;
  PanelButton* FonimoShowBtn = nullptr;
  DataGrid* FonimoGrid = nullptr;
  PanelButton* DeleteFonimoBtn = nullptr;

  // Holds every control at its place; shown in a scroll area where the window does not fit the screen.
  QWidget* Design = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* SchoolBtn = nullptr;
  // Says which grids could not be read and why; empty while every read succeeds.
  QLabel* StatusLabel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // One system's group of controls, made from the system's description.
  struct SystemControls {
    QGroupBox* group = nullptr;
    QLabel* image = nullptr;
    PanelButton* showBtn = nullptr;
    DataGrid* grid = nullptr;
    PanelButton* deleteBtn = nullptr;
  };

  void buildControls();
  void buildPersonGroup();
  void buildBottomPanel();
  // Where the window is taller than the screen's work area, the grids give
  // up rows first; what is still too large is shown in a scroll area.
  void fitToScreen();
  void giveUpGridRoom(int personRows, int resultRows, int groupNarrower);
  void connectControls();
  void setTabOrders();
  SystemControls buildSystemGroup(screening::System system, int left);
  void FormCreate();
  void showReadFailures();
  // Grids whose last read failed read again (a search or a new showing is a fresh look).
  void retryFailedGrids();
  // Every grid reads its table again (after a read that failed).
  void readAfresh();
  void deletePersons();
  void deleteResults(screening::System system, bool currentWhenNoneSelected);
  void showAction(screening::System system);
  template <class Record>
  void showAction(const QString& id, int nr);
  // The result grids show the results of the person grid's current row.
  void followPerson();
  void buildModels();
  bool present(const TPerson& person, const TAudimo& result);
  bool present(const TPerson& person, const TVisimo& result);
  bool present(const TPerson& person, const TFonimo& result);
  const SystemControls& controls(screening::System system) const { return systems_[static_cast<int>(system)]; }

  DbConnection& db_;
  // Counts a server's searches on a connection of its own; outlives the models' requests.
  std::unique_ptr<BackgroundCounter> counter_;
  DataGridModel* persons_ = nullptr;
  std::array<DataGridModel*, std::size(screening::kSystems)> results_{};
  std::array<SystemControls, std::size(screening::kSystems)> systems_;
  ReportPresenter* presenter_ = nullptr;
  std::unique_ptr<ReportPresenter> loadOnly_;
  TFSchool* school_ = nullptr;
  DoubleClickGuard* clickGuard_ = nullptr;
  // The search texts in force (those of the last search), not the edits' texts now.
  QString searchPesel_, searchImie_, searchNazwisko_;
};
