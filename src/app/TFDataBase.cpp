#include "TFDataBase.h"

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <exception>
#include <new>

#include "AppFonts.h"
#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "DoubleClickGuard.h"
#include "PanelButton.h"
#include "ReportPresenter.h"
#include "TFSchool.h"
#include "WindowPlacement.h"
#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/Deleting.h"
#include "db/Loading.h"
#include "db/Schema.h"
#include "db/SearchFilter.h"
#include "db/TDM.h"
#include "shell/Dialogs.h"

#include <utility>

using catalogue::Caption;
using catalogue::Message;

namespace {

constexpr int kClientWidth = 1020;
constexpr int kClientHeight = 610;

const QColor kPersonGridColour(255, 255, 202);
const QColor kIdTitleColour(255, 128, 128);

// What the window's layout adds to each system's description, in the order
// of the systems.
const struct {
  int left;     // of its group
  int idWidth;  // of its grid's first column
  const char* image;
  Message deleteFailed;
} kSystemLayout[] = {
    {4, 115, "Image1", Message::AudimoDeleteError},
    {343, 114, "Image2", Message::VisimoDeleteError},
    {682, 114, "Image3", Message::FonimoDeleteError},
};

const QString kId = QStringLiteral("Id");

// A grid column of a stored field, titled as its field table names it.
GridColumn titled(const TableDef& table, const QString& field) { return {field, table.titleOf(field)}; }

// A group box whose title is bold and whose contents keep the window's font.
QGroupBox* makeGroup(const char* name, QWidget* parent, const QRect& geometry) {
  auto* g = new QGroupBox(parent);
  g->setObjectName(QLatin1String(name));
  g->setFont(appfonts::groupCaption());
  g->setGeometry(geometry);
  return g;
}

template <class W>
W* place(W* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(QLatin1String(name));
  widget->setFont(appfonts::windowDefault());
  widget->setGeometry(geometry);
  return widget;
}

// The system's emblem drawn into the square (stretched, as a picture is);
// an emblem that cannot be read leaves the square empty.
QPixmap emblemPixmap(const QString& resource, const QSize& size, qreal ratio) {
  if (!QFile::exists(resource)) return {};
  QSvgRenderer renderer(resource);
  if (!renderer.isValid()) return {};
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

// A catalogue message with what the database said under it.
QString withReason(const QString& message, const QString& reason) {
  return reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason;
}

// Keeps the grids from re-reading their tables at every row an action writes;
// they are refreshed once when it ends.
class GridsHeld {
 public:
  explicit GridsHeld(std::initializer_list<DataGrid*> grids) : grids_(grids) {
    for (DataGrid* g : grids_) g->gridModel()->hold();
  }
  ~GridsHeld() {
    for (DataGrid* g : grids_) g->gridModel()->release();
  }
  GridsHeld(const GridsHeld&) = delete;
  GridsHeld& operator=(const GridsHeld&) = delete;

 private:
  QList<DataGrid*> grids_;
};

}  // namespace

TFDataBase::TFDataBase(TDM& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dm_(dm),
      loadOnly_(std::make_unique<LoadOnlyPresenter>()) {
  setObjectName(QStringLiteral("FDataBase"));
  presenter_ = loadOnly_.get();
  // What other stations wrote so far is taken in before the grids read their
  // first rows, so that showing the window does not read them again.
  dm_.connection().noticeOthersWrites();
  buildControls();
  FormCreate();
}

TFDataBase::~TFDataBase() = default;

void TFDataBase::setReportPresenter(ReportPresenter* presenter) {
  presenter_ = presenter != nullptr ? presenter : loadOnly_.get();
}

void TFDataBase::buildControls() {
  setFont(appfonts::windowDefault());
  Design = new QWidget(this);
  Design->setObjectName(QStringLiteral("Design"));
  Design->setFixedSize(kClientWidth, kClientHeight);
  buildPersonGroup();
  for (const screening::System s : screening::kSystems)
    systems_[static_cast<int>(s)] = buildSystemGroup(s, kSystemLayout[static_cast<int>(s)].left);
  const auto named = [this](screening::System s, QGroupBox*& group, QLabel*& image, PanelButton*& showBtn,
                            DataGrid*& grid, PanelButton*& deleteBtn) {
    const SystemControls& c = controls(s);
    group = c.group;
    image = c.image;
    showBtn = c.showBtn;
    grid = c.grid;
    deleteBtn = c.deleteBtn;
  };
  named(screening::System::Hearing, AudimoGrp, Image1, AudimoShowBtn, AudimoGrid, DeleteAudimoBtn);
  named(screening::System::Vision, VisimoGrp, Image2, VisimoShowBtn, VisimoGrid, DeleteVisimoBtn);
  named(screening::System::Speech, FonimoGrp, Image3, FonimoShowBtn, FonimoGrid, DeleteFonimoBtn);
  buildBottomPanel();
  fitToScreen();
  for (DataGrid* g : {PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid})
    connect(g->gridModel(), &TableGridModel::readFailureChanged, this, &TFDataBase::showReadFailures);
  showReadFailures();  // the grids read their first rows while being made
  connectControls();
  setTabOrders();
  // The window opens centred over the main window's centred button: the
  // second press of the double click that opened it must press nothing here.
  clickGuard_ = new DoubleClickGuard(this);
  for (QWidget* b : std::initializer_list<QWidget*>{DeletePersonBtn, SearchBtn, ClearBtn, CloseBtn, SchoolBtn})
    clickGuard_->guard(b);
  for (const SystemControls& c : systems_) {
    clickGuard_->guard(c.showBtn);
    clickGuard_->guard(c.deleteBtn);
  }
}

void TFDataBase::buildPersonGroup() {
  PersonGrp = makeGroup("PersonGrp", Design, {4, 2, 1012, 262});
  PersonGrid = new DataGrid(QStringLiteral("PersonGrid"), dm_.PersonTable,
                            {{titled(schema::person(), kId), 119},
                             {titled(schema::person(), QStringLiteral("PESEL")), 120},
                             {titled(schema::person(), QStringLiteral("Imie")), 168},
                             {titled(schema::person(), QStringLiteral("Nazwisko")), 370}},
                            PersonGrp);
  PersonGrid->setGeometry(10, 22, 812, 198);
  PersonGrid->setBackground(kPersonGridColour);
  PersonGrid->setTitleBackground(kId, kIdTitleColour);
  DeletePersonBtn = place(new QPushButton(PersonGrp), "DeletePersonBtn", {10, 226, 260, 27});

  Label1 = place(new QLabel(QStringLiteral("PESEL"), PersonGrp), "Label1", {832, 22, 110, 14});
  PESELEdit = place(new ClickableLineEdit(PersonGrp), "PESELEdit", {832, 37, 110, 21});
  // Eleven optional digits; empty places show as ".".
  PESELEdit->setInputMask(QStringLiteral("00000000000;."));
  ImieLabel = place(new QLabel(QStringLiteral("Imię"), PersonGrp), "ImieLabel", {832, 64, 110, 14});
  ImieEdit = place(new ClickableLineEdit(PersonGrp), "ImieEdit", {832, 79, 110, 21});
  NazwiskoLabel = place(new QLabel(QStringLiteral("Nazwisko"), PersonGrp), "NazwiskoLabel", {832, 106, 110, 14});
  NazwiskoEdit = place(new ClickableLineEdit(PersonGrp), "NazwiskoEdit", {832, 121, 110, 21});
  SearchBtn = place(new QPushButton(PersonGrp), "SearchBtn", {948, 77, 56, 25});
  ClearBtn = place(new QPushButton(PersonGrp), "ClearBtn", {832, 152, 172, 27});
  // Enter in a search edit searches; no other button of the window answers it.
  for (QPushButton* b : {DeletePersonBtn, SearchBtn, ClearBtn}) b->setAutoDefault(false);
  SearchBtn->setDefault(true);
  Label1->setBuddy(PESELEdit);
  ImieLabel->setBuddy(ImieEdit);
  NazwiskoLabel->setBuddy(NazwiskoEdit);
}

void TFDataBase::buildBottomPanel() {
  Panel1 = new QFrame(Design);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(0, 562, kClientWidth, 48);
  CloseBtn = place(new QPushButton(Panel1), "CloseBtn", {910, 10, 100, 28});
  QFont bold = appfonts::windowDefault();
  bold.setBold(true);
  CloseBtn->setFont(bold);
  CloseBtn->setAutoDefault(false);
  // Beside the controls of the window, never over them: the empty left of the bottom panel.
  SchoolBtn = place(new QPushButton(Panel1), "SchoolBtn", {10, 10, 190, 28});
  SchoolBtn->setText(QStringLiteral("Praca ze szkołą..."));
  SchoolBtn->setAutoDefault(false);
  // Between the two buttons: why a grid could not be read, so that an empty
  // grid is never taken for a table without rows.
  StatusLabel = place(new QLabel(Panel1), "StatusLabel", {210, 4, 690, 40});
  StatusLabel->setWordWrap(true);
  StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette warning = StatusLabel->palette();
  // Dark red cannot be read on a dark desktop's window: a light red there.
  const bool darkGround = warning.color(QPalette::Window).lightness() < 128;
  warning.setColor(QPalette::WindowText, darkGround ? QColor(255, 128, 128) : QColor(Qt::darkRed));
  StatusLabel->setPalette(warning);
}

void TFDataBase::connectControls() {
  connect(SearchBtn, &QPushButton::clicked, this, &TFDataBase::SearchBtnClick);
  connect(ClearBtn, &QPushButton::clicked, this, &TFDataBase::ClearBtnClick);
  connect(PESELEdit, &ClickableLineEdit::clicked, this, &TFDataBase::PESELEditClick);
  connect(ImieEdit, &ClickableLineEdit::clicked, this, &TFDataBase::ImieEditClick);
  connect(NazwiskoEdit, &ClickableLineEdit::clicked, this, &TFDataBase::NazwiskoEditClick);
  connect(DeletePersonBtn, &QPushButton::clicked, this, &TFDataBase::DeletePersonBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TFDataBase::CloseBtnClick);
  connect(SchoolBtn, &QPushButton::clicked, this, &TFDataBase::SchoolBtnClick);
  // The person grid is read-only: its own keyboard delete is refused.
  connect(PersonGrid, &DataGrid::deleteKeyPressed, this, [] {});
  for (const screening::System s : screening::kSystems) {
    const SystemControls& c = controls(s);
    connect(c.deleteBtn, &PanelButton::clicked, this, [this, s] { deleteResults(s, false); });
    connect(c.grid, &DataGrid::deleteKeyPressed, this, [this, s] { deleteResults(s, true); });
    connect(c.showBtn, &PanelButton::clicked, this, [this, s] { showAction(s); });
  }
}

void TFDataBase::setTabOrders() {
  QList<QWidget*> order{PersonGrid, DeletePersonBtn, PESELEdit, ImieEdit, NazwiskoEdit, SearchBtn, ClearBtn};
  for (const SystemControls& c : systems_) order << c.showBtn << c.grid << c.deleteBtn;
  order << CloseBtn;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

TFDataBase::SystemControls TFDataBase::buildSystemGroup(screening::System system, int left) {
  const screening::SystemDescription& d = screening::describe(system);
  const QColor colour = QColor::fromRgb(d.colour);
  // The controls are named after the program: "AudimoGrp", "AudimoShowBtn", ...
  const QString name = QString::fromUtf8(d.program).section(QLatin1Char(' '), 0, 0);
  SystemControls c;
  c.group = makeGroup((name + QStringLiteral("Grp")).toLatin1().constData(), Design, {left, 268, 334, 290});
  c.group->setTitle(QString::fromUtf8(d.program));
  QPalette p = c.group->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::WindowText, Qt::white);
  c.group->setPalette(p);
  c.group->setAutoFillBackground(true);

  c.image = new QLabel(c.group);
  c.image->setObjectName(QLatin1String(kSystemLayout[static_cast<int>(system)].image));
  c.image->setGeometry(10, 22, 70, 70);
  c.image->setPixmap(emblemPixmap(QLatin1String(d.emblem), c.image->size(), devicePixelRatioF()));
  c.image->setScaledContents(true);  // grows with a larger desktop font

  c.showBtn = new PanelButton(name + QStringLiteral("ShowBtn"), c.group);
  c.showBtn->setGeometry(90, 36, 234, 41);
  c.showBtn->setFace(colour);
  // Mouse-driven: the pressed look lasts while the mouse button is down.
  connect(c.showBtn, &PanelButton::mouseDown, c.showBtn, &PanelButton::setPressedLook);
  connect(c.showBtn, &PanelButton::mouseUp, c.showBtn, &PanelButton::setReleasedLook);

  c.grid = new DataGrid(name + QStringLiteral("Grid"), dm_.resultTable(system),
                        {{titled(schema::results(system), kId), kSystemLayout[static_cast<int>(system)].idWidth},
                         {titled(schema::results(system), QStringLiteral("DataBad")), 0}},
                        c.group);
  c.grid->setGeometry(10, 100, 314, 146);
  c.grid->setBackground(QColor::fromRgb(d.lightColour));
  c.grid->setTitleBackground(kId, kIdTitleColour);

  c.deleteBtn = new PanelButton(QStringLiteral("Delete") + name + QStringLiteral("Btn"), c.group);
  c.deleteBtn->setGeometry(10, 252, 314, 30);
  c.deleteBtn->setFace(colour);
  c.deleteBtn->setCaption(QStringLiteral("Usuń..."));
  // Every group's buttons have the same captions: read out, each says whose results it is for.
  c.showBtn->setAccessibleDescription(c.group->title());
  c.deleteBtn->setAccessibleDescription(c.group->title());
  connect(c.deleteBtn, &PanelButton::mouseDown, c.deleteBtn, &PanelButton::setPressedLook);
  connect(c.deleteBtn, &PanelButton::mouseUp, c.deleteBtn, &PanelButton::setReleasedLook);
  return c;
}

void TFDataBase::FormCreate() {
  setWindowTitle(catalogue::caption(Caption::DatabaseTitle));
  PersonGrp->setTitle(catalogue::caption(Caption::PersonGroup));
  DeletePersonBtn->setText(catalogue::caption(Caption::DeletePersons));
  SearchBtn->setText(catalogue::caption(Caption::Search));
  ClearBtn->setText(catalogue::caption(Caption::ClearSearch));
  CloseBtn->setText(catalogue::caption(Caption::Close));
  const QString show = catalogue::caption(Caption::ShowResults);
  for (const SystemControls& c : systems_) c.showBtn->setCaption(show);
  // A grid is read out by the title of its group.
  PersonGrid->setAccessibleName(PersonGrp->title().trimmed());
  for (const SystemControls& c : systems_) c.grid->setAccessibleName(c.group->title());
}

void TFDataBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  centreOnScreen(this);
  // Other stations may have stored or deleted since the window was last shown.
  dm_.connection().noticeOthersWrites();
  retryFailedGrids();
}

void TFDataBase::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Closed, not minimised: what was selected for a delete is chosen anew next time.
  if (event->spontaneous()) return;
  for (DataGrid* g : {PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid}) g->clearSelection();
}

void TFDataBase::showReadFailures() {
  QList<std::pair<DataGrid*, QString>> grids{{PersonGrid, QStringLiteral("listy osób")}};
  for (const screening::System s : screening::kSystems)
    grids.append({controls(s).grid, QStringLiteral("wyników ") + QString::fromUtf8(screening::describe(s).program)});
  QStringList lines;
  for (const auto& [grid, what] : grids)
    if (grid->gridModel()->readFailed())
      lines << QStringLiteral("Nie można odczytać %1: %2").arg(what, grid->gridModel()->lastError());
  const QString text = lines.join(QLatin1Char('\n'));
  StatusLabel->setText(text);
  StatusLabel->setToolTip(text);
}

void TFDataBase::readAfresh() {
  // Rows that could not be read may be gone: the grids show what is there now.
  try {
    if (!dm_.connection().noticeOthersWrites()) dm_.connection().changed();
  } catch (const DbError&) {
    // A grid that cannot be read says so itself.
  }
  retryFailedGrids();
}

void TFDataBase::showStored(const QString& id, screening::System system, int nr) {
  try {
    dm_.PersonTable.placeOn({id}, true);
    dm_.resultTable(system).placeOn({id, nr}, true);
  } catch (const DbError&) {
    // A grid that cannot be read says so itself.
  }
}

void TFDataBase::retryFailedGrids() {
  for (DataGrid* g : {PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid}) g->gridModel()->retry();
}

// ---- searching ----

void TFDataBase::SearchBtnClick() {
  const QString filter = personSearchFilter(PESELEdit->text(), ImieEdit->text(), NazwiskoEdit->text());
  try {
    const DbConnection::ReadTogether oneRead(dm_.connection());
    dm_.connection().noticeOthersWrites();  // what other stations stored meanwhile is searched too
    dm_.PersonTable.setFilterText(filter);
    dm_.PersonTable.setFiltered(true);
    retryFailedGrids();
    searchPesel_ = PESELEdit->text();
    searchImie_ = ImieEdit->text();
    searchNazwisko_ = NazwiskoEdit->text();
  } catch (const DbError& e) {
    showStandardError(e.message());
  }
}

void TFDataBase::ClearBtnClick() {
  PESELEdit->clear();
  ImieEdit->clear();
  NazwiskoEdit->clear();
  try {
    const DbConnection::ReadTogether oneRead(dm_.connection());
    dm_.connection().noticeOthersWrites();
    dm_.PersonTable.setFilterText(QString());
    dm_.PersonTable.setFiltered(false);
    retryFailedGrids();
    searchPesel_.clear();
    searchImie_.clear();
    searchNazwisko_.clear();
  } catch (const DbError& e) {
    showStandardError(e.message());
  }
}

void TFDataBase::PESELEditClick() { PESELEdit->selectAll(); }
void TFDataBase::ImieEditClick() { ImieEdit->selectAll(); }
void TFDataBase::NazwiskoEditClick() { NazwiskoEdit->selectAll(); }

void TFDataBase::CloseBtnClick() { close(); }

void TFDataBase::SchoolBtnClick() {
  TFSchool::Start start{{}, searchPesel_, searchImie_, searchNazwisko_};
  for (const TBookmark& b : PersonGrid->selectedBookmarks())
    if (b.isValid()) start.selectedIds << b.key.front().toString();
  if (school_ == nullptr) school_ = new TFSchool(dm_, this);
  school_->begin(start);
  school_->exec();
}

// ---- deleting ----

void TFDataBase::DeletePersonBtnClick() { deletePersons(); }

void TFDataBase::deletePersons() {
  try {
    if (dm_.PersonTable.recordCount() <= 0) return;
  } catch (const DbError& e) {
    showStandardError(e.message());
    return;
  }
  if (!askDeleteQuestion(catalogue::message(Message::ConfirmDelete))) return;
  const QList<TBookmark> persons = PersonGrid->selectedBookmarks();
  GridsHeld held{PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid};
  ::deletePersons(dm_, persons, [](DeleteFailure failure) {
    switch (failure) {
      case DeleteFailure::AudimoResults:
        showError(catalogue::message(Message::AudimoDeleteError));
        break;
      case DeleteFailure::FonimoResults:
        showError(catalogue::message(Message::FonimoDeleteError));
        break;
      case DeleteFailure::VisimoResults:
        showError(catalogue::message(Message::VisimoDeleteError));
        break;
      case DeleteFailure::Person:
        showError(catalogue::message(Message::PersonDeleteError));
        break;
    }
  });
}

void TFDataBase::DeleteAudimoBtnClick() { deleteResults(screening::System::Hearing, false); }
void TFDataBase::DeleteVisimoBtnClick() { deleteResults(screening::System::Vision, false); }
void TFDataBase::DeleteFonimoBtnClick() { deleteResults(screening::System::Speech, false); }

void TFDataBase::deleteResults(screening::System system, bool currentWhenNoneSelected) {
  DataGrid* grid = controls(system).grid;
  TTable& table = grid->gridModel()->table();
  try {
    if (table.recordCount() <= 0) return;
  } catch (const DbError& e) {
    showStandardError(e.message());
    return;
  }
  if (!askDeleteQuestion(catalogue::message(Message::ConfirmDelete))) return;
  QList<TBookmark> rows = grid->selectedBookmarks();
  // The grid's own delete key takes the current row when none is selected.
  if (rows.isEmpty() && currentWhenNoneSelected) {
    const TBookmark current = grid->gridModel()->bookmarkAt(grid->currentIndex().row());
    if (current.isValid()) rows << current;
  }
  const QString text = catalogue::message(kSystemLayout[static_cast<int>(system)].deleteFailed);
  GridsHeld held{grid};
  deleteRows(table, rows, [&text] { showError(text); });
}

// ---- show actions ----

bool TFDataBase::LoadAudimoResult(TPerson* person, TAudimo* result, QString* reason) {
  return ::LoadAudimoResult(dm_, person, result, reason);
}
bool TFDataBase::LoadVisimoResult(TPerson* person, TVisimo* result, QString* reason) {
  return ::LoadVisimoResult(dm_, person, result, reason);
}
bool TFDataBase::LoadFonimoResult(TPerson* person, TFonimo* result, QString* reason) {
  return ::LoadFonimoResult(dm_, person, result, reason);
}

void TFDataBase::AudimoShowBtnClick() { showAction(screening::System::Hearing); }
void TFDataBase::VisimoShowBtnClick() { showAction(screening::System::Vision); }
void TFDataBase::FonimoShowBtnClick() { showAction(screening::System::Speech); }

bool TFDataBase::present(const TPerson& person, const TAudimo& result) {
  return presenter_->presentAudimo(person, result);
}
bool TFDataBase::present(const TPerson& person, const TVisimo& result) {
  return presenter_->presentVisimo(person, result);
}
bool TFDataBase::present(const TPerson& person, const TFonimo& result) {
  return presenter_->presentFonimo(person, result);
}

void TFDataBase::showAction(screening::System system) {
  // A row the grid shows may have been deleted by another program since the
  // grid read it: the table counts it no more, but the operator pressed for
  // it, so the loader tries it and says why it cannot.
  const bool rowShown = controls(system).grid->currentIndex().isValid();
  try {
    TTable& table = dm_.resultTable(system);
    if ((table.recordCount() <= 0 || table.recNo() <= 0) && !rowShown) return;
  } catch (const DbError& e) {
    showErrorNoIcon(withReason(catalogue::message(Message::ReportLoadError), e.message()));
    return;
  }
  switch (system) {
    case screening::System::Hearing:
      return showAction(dm_.currentAudimo);
    case screening::System::Vision:
      return showAction(dm_.currentVisimo);
    case screening::System::Speech:
      return showAction(dm_.currentFonimo);
  }
}

template <class Record>
void TFDataBase::showAction(
    std::unique_ptr<Record>& resultSlot) {  // Records left behind by an earlier show action that ended early go first.
  dm_.currentPerson.reset();
  resultSlot.reset();

  dm_.currentPerson.reset(new (std::nothrow) TPerson);
  if (!dm_.currentPerson) {
    showErrorNoIcon(catalogue::message(Message::MemoryAllocError));
    return;
  }
  resultSlot.reset(new (std::nothrow) Record);
  if (!resultSlot) {
    showErrorNoIcon(catalogue::message(Message::MemoryAllocError));
    return;
  }

  QString reason;
  if (!::loadResult(dm_, dm_.currentPerson.get(), resultSlot.get(), &reason)) {
    showErrorNoIcon(withReason(catalogue::message(Message::ReportLoadError), reason));
    readAfresh();
  } else {
    try {
      if (!present(*dm_.currentPerson, *resultSlot)) showErrorNoIcon(catalogue::message(Message::ReportPrepareError));
    } catch (const std::exception& e) {
      // The records stay in their slots until the next show action or the end.
      showStandardError(QString::fromUtf8(e.what()));
      return;
    }
  }
  // Another show action run while the preview waited may have replaced the
  // records: whatever the slots hold now is released.
  dm_.currentPerson.reset();
  resultSlot.reset();
}
