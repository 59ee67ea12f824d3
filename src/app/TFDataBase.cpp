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
#include <limits>

#include "AppFonts.h"
#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "DoubleClickGuard.h"
#include "PanelButton.h"
#include "ReportPresenter.h"
#include "TFSchool.h"
#include "WindowPlacement.h"
#include "catalogue/Catalogue.h"
#include "db/BackgroundCounter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Deleting.h"
#include "db/Loading.h"
#include "db/Schema.h"
#include "db/SearchFilter.h"
#include "shell/Dialogs.h"

#include <utility>

using catalogue::Caption;
using catalogue::Message;

namespace {

// The groups and the bottom panel have fixed pixel positions in this area, so the numbers must
// change together: the person group ends at 4 + 1012 = 1016 of 1020, and the panel at 562 + 48 =
// 610.
constexpr int kClientWidth = 1020;
constexpr int kClientHeight = 610;

const QColor kPersonGridColour(255, 255, 202);
const QColor kIdTitleColour(255, 128, 128);

// What the window's layout adds to each system's description, in the order
// of the systems.
const struct {
  // The groups are 334 pixels wide and stand 5 apart: 4 + 334 = 338, the next starts at 343 and
  // ends at 677, the last runs from 682 to 1016.
  int left;     // of its group
  int idWidth;  // of its grid's first column
  const char* image;
  // Shown when rows chosen in this system's own grid cannot be deleted; deleting persons picks its
  // messages in a switch of its own.
  Message deleteFailed;
} kSystemLayout[] = {
    {4, 115, "Image1", Message::AudimoDeleteError},
    {343, 114, "Image2", Message::VisimoDeleteError},
    {682, 114, "Image3", Message::FonimoDeleteError},
};

// Names the first column of all four grids, and is also the key by which the title of that column
// gets its colour.
const QString kId = QStringLiteral("Id");

// A grid column of a stored field, titled as its field table names it.
GridColumn titled(const TableDef& table, const QString& field) { return {field, table.titleOf(field)}; }

// A group box whose title is bold and whose contents keep the window's font.
QGroupBox* makeGroup(const char* name, QWidget* parent, const QRect& geometry) {
  // A child without a font of its own would inherit the bold one set here, which is why place()
  // sets the font of the controls inside a group.
  auto* g = new QGroupBox(parent);
  g->setObjectName(QLatin1String(name));
  g->setFont(appfonts::groupCaption());
  g->setGeometry(geometry);
  return g;
}

// Gives the widget back with its own type, so that a control can be made, named, placed and
// assigned to its member in one expression.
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
  // The pixmap is sized in device pixels while the painter works in logical ones: at a ratio of
  // 1.5 a square of 70 x 70 gets 105 x 105 pixels, and the rectangle rendered below is still 70 x
  // 70.
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap starts with undefined contents, so it has to be cleared before drawing; where the
  // emblem paints nothing, the group's colour shows through.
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
  // Holding in the constructor and releasing in the destructor keeps the two calls paired on every
  // way out of the scope, an exception included.
  explicit GridsHeld(std::initializer_list<DataGrid*> grids) : grids_(grids) {
    for (DataGrid* g : grids_) g->gridModel()->hold();
  }
  ~GridsHeld() {
    for (DataGrid* g : grids_) g->gridModel()->release();
  }
  // A copy would release the same grids a second time, so copying is ruled out.
  GridsHeld(const GridsHeld&) = delete;
  GridsHeld& operator=(const GridsHeld&) = delete;

 private:
  QList<DataGrid*> grids_;
};

}  // namespace

TFDataBase::TFDataBase(DbConnection& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      db_(db),
      loadOnly_(std::make_unique<LoadOnlyPresenter>()) {
  setObjectName(QStringLiteral("FDataBase"));
  presenter_ = loadOnly_.get();
  // What other stations wrote so far is taken in before the grids read their
  // first rows, so that showing the window does not read them again.
  db_.noticeOthersWrites();
  buildControls();
  FormCreate();
}

// Defined in this file, where the presenter types are complete, as the owning pointer needs in
// order to delete the loading-only presenter.
TFDataBase::~TFDataBase() = default;

// Null brings the loading-only presenter back, so presenter_ always has an object for present() to
// call. A presenter passed in is not deleted by this window and must stay alive as long as show
// actions can run.
void TFDataBase::setReportPresenter(ReportPresenter* presenter) {
  presenter_ = presenter != nullptr ? presenter : loadOnly_.get();
}

void TFDataBase::buildControls() {
  setFont(appfonts::windowDefault());
  Design = new QWidget(this);
  Design->setObjectName(QStringLiteral("Design"));
  Design->setFixedSize(kClientWidth, kClientHeight);
  buildModels();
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

void TFDataBase::buildModels() {
  // Made after the controls' holder, so that they go after the grids showing them.
  const TableDef& person = schema::person();
  persons_ = new DataGridModel(db_, person, false,
                               {titled(person, kId), titled(person, QStringLiteral("PESEL")),
                                titled(person, QStringLiteral("Imie")), titled(person, QStringLiteral("Nazwisko"))},
                               this);
  // A file counts a search in a few milliseconds on the window's own
  // connection; a server's count is a round trip and its work, made
  // elsewhere while the window shows the first rows.
  if (db_.engine() == dialect::Engine::PostgreSQL) {
    counter_ = std::make_unique<BackgroundCounter>(db_.path(), DbConnection::kDefaultBusyTimeoutMs);
    persons_->setBackgroundCounter(counter_.get());
  }
  for (const screening::System s : screening::kSystems)
    results_[static_cast<int>(s)] = new DataGridModel(
        db_, schema::results(s), true,
        {titled(schema::results(s), kId), titled(schema::results(s), QStringLiteral("DataBad"))}, this);
  // On a server the rows a grid scrolls to are read elsewhere: the window waits for no round trip.
  if (db_.engine() == dialect::Engine::PostgreSQL) {
    persons_->readPagesElsewhere(db_.path());
    for (DataGridModel* m : results_) m->readPagesElsewhere(db_.path());
  }
  connect(persons_, &TableGridModel::currentChanged, this, &TFDataBase::followPerson);
  followPerson();
}

void TFDataBase::followPerson() {
  const TBookmark person = persons_->current();
  const std::optional<QString> id =
      person.isValid() ? std::optional<QString>(person.key.front().toString()) : std::nullopt;
  for (DataGridModel* m : results_) m->setRange(id);
}

void TFDataBase::buildPersonGroup() {
  PersonGrp = makeGroup("PersonGrp", Design, {4, 2, 1012, 262});
  PersonGrid = new DataGrid(QStringLiteral("PersonGrid"), persons_, {119, 120, 168, 370}, PersonGrp);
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
    // The system is captured by value because the lambda runs long after the loop variable is
    // gone.
    connect(c.deleteBtn, &PanelButton::clicked, this, [this, s] { deleteResults(s, false); });
    // Only the key passes true, which lets the deletion fall back on the current row; the button
    // deletes nothing but selected rows.
    connect(c.grid, &DataGrid::deleteKeyPressed, this, [this, s] { deleteResults(s, true); });
    connect(c.showBtn, &PanelButton::clicked, this, [this, s] { showAction(s); });
  }
}

void TFDataBase::setTabOrders() {
  QList<QWidget*> order{PersonGrid, DeletePersonBtn, PESELEdit, ImieEdit, NazwiskoEdit, SearchBtn, ClearBtn};
  // Follows the order of systems_, so the tab key goes through the groups from left to right.
  for (const SystemControls& c : systems_) order << c.showBtn << c.grid << c.deleteBtn;
  order << CloseBtn;
  // Starts at 1 because each step links a widget to the one before it: 7 + 3 x 3 + 1 = 17 widgets
  // make 16 links. The links have to be made from front to back, as setTabOrder puts its second
  // widget right after its first.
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

  c.grid = new DataGrid(name + QStringLiteral("Grid"), results_[static_cast<int>(system)],
                        {kSystemLayout[static_cast<int>(system)].idWidth, 0}, c.group);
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
  db_.noticeOthersWrites();
  retryFailedGrids();
}

void TFDataBase::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Closed, not minimised: what was selected for a delete is chosen anew next time.
  if (event->spontaneous()) return;
  for (DataGrid* g : {PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid}) g->clearSelection();
}

// The text is built anew from all four grids, whichever of them signalled, so a grid that can be
// read again loses its line and the label is empty when none has failed.
void TFDataBase::showReadFailures() {
  // Each text completes "Nie można odczytać ...", hence the genitive, as in "Nie można odczytać
  // listy osób: ".
  QList<std::pair<DataGrid*, QString>> grids{{PersonGrid, QStringLiteral("listy osób")}};
  for (const screening::System s : screening::kSystems)
    grids.append({controls(s).grid, QStringLiteral("wyników ") + QString::fromUtf8(screening::describe(s).program)});
  QStringList lines;
  for (const auto& [grid, what] : grids)
    if (grid->gridModel()->readFailed())
      lines << QStringLiteral("Nie można odczytać %1: %2").arg(what, grid->gridModel()->lastError());
  const QString text = lines.join(QLatin1Char('\n'));
  StatusLabel->setText(text);
  // There can be four lines, one for each grid, in a label 40 pixels high; the tool tip shows the
  // same text whole.
  StatusLabel->setToolTip(text);
}

void TFDataBase::readAfresh() {
  // Rows that could not be read may be gone: the grids show what is there now.
  try {
    if (!db_.noticeOthersWrites()) db_.changed();
  } catch (const DbError&) {
    // A grid that cannot be read says so itself.
  }
  retryFailedGrids();
}

// All four grids are asked, without looking at readFailed() first.
void TFDataBase::retryFailedGrids() {
  for (DataGrid* g : {PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid}) g->gridModel()->retry();
}

// ---- searching ----

void TFDataBase::SearchBtnClick() {
  const QString filter = personSearchFilter(PESELEdit->text(), ImieEdit->text(), NazwiskoEdit->text());
  try {
    const DbConnection::ReadTogether oneRead(db_);
    db_.noticeOthersWrites();  // what other stations stored meanwhile is searched too
    persons_->setFilterText(filter);
    persons_->setFiltered(true);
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
    const DbConnection::ReadTogether oneRead(db_);
    db_.noticeOthersWrites();
    persons_->setFilterText(QString());
    persons_->setFiltered(false);
    retryFailedGrids();
    searchPesel_.clear();
    searchImie_.clear();
    searchNazwisko_.clear();
  } catch (const DbError& e) {
    showStandardError(e.message());
  }
}

// A click selects the whole text, so that typing replaces the old search word; the other two edits
// do the same.
void TFDataBase::PESELEditClick() { PESELEdit->selectAll(); }
void TFDataBase::ImieEditClick() { ImieEdit->selectAll(); }
void TFDataBase::NazwiskoEditClick() { NazwiskoEdit->selectAll(); }

void TFDataBase::CloseBtnClick() { close(); }

void TFDataBase::SchoolBtnClick() {
  TFSchool::Start start{{}, searchPesel_, searchImie_, searchNazwisko_};
  for (const TBookmark& b : PersonGrid->selectedBookmarks())
    if (b.isValid()) start.selectedIds << b.key.front().toString();
  if (school_ == nullptr) school_ = new TFSchool(db_, this);
  school_->begin(start);
  school_->exec();
}

// ---- deleting ----

void TFDataBase::DeletePersonBtnClick() { deletePersons(); }

void TFDataBase::deletePersons() {
  try {
    if (persons_->recordCount() <= 0) return;
  } catch (const DbError& e) {
    showStandardError(e.message());
    return;
  }
  if (!askDeleteQuestion(catalogue::message(Message::ConfirmDelete))) return;
  QStringList ids;
  for (const TBookmark& person : PersonGrid->selectedBookmarks()) ids << person.key.front().toString();
  GridsHeld held{PersonGrid, AudimoGrid, VisimoGrid, FonimoGrid};
  ::deletePersons(db_, ids, [](DeleteFailure failure) {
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

// The buttons are connected to deleteResults directly in connectControls; these three are named
// entries to the same action.
void TFDataBase::DeleteAudimoBtnClick() { deleteResults(screening::System::Hearing, false); }
void TFDataBase::DeleteVisimoBtnClick() { deleteResults(screening::System::Vision, false); }
void TFDataBase::DeleteFonimoBtnClick() { deleteResults(screening::System::Speech, false); }

void TFDataBase::deleteResults(screening::System system, bool currentWhenNoneSelected) {
  DataGrid* grid = controls(system).grid;
  try {
    if (grid->gridModel()->recordCount() <= 0) return;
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
  QList<ResultKey> keys;
  for (const TBookmark& row : rows) keys << ResultKey{row.key.value(0).toString(), row.key.value(1).toInt()};
  const QString text = catalogue::message(kSystemLayout[static_cast<int>(system)].deleteFailed);
  GridsHeld held{grid};
  ::deleteResults(db_, system, keys, [&text] { showError(text); });
}

// ---- show actions ----

void TFDataBase::showStored(const QString& id, screening::System system, int nr) {
  try {
    persons_->placeOn({id});
    results_[static_cast<int>(system)]->placeOn({id, nr});
  } catch (const DbError&) {
    // A grid that cannot be read says so itself; the rows are stored all the same.
  }
}

void TFDataBase::AudimoShowBtnClick() { showAction(screening::System::Hearing); }
void TFDataBase::VisimoShowBtnClick() { showAction(screening::System::Vision); }
void TFDataBase::FonimoShowBtnClick() { showAction(screening::System::Speech); }

// There is one overload for each record type, so the showAction template can call present()
// without knowing the system: the type of the result picks the presenter's method.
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
  // grid read it: the grid counts it no more, but the operator pressed for
  // it, so the loader tries it and says why it cannot.
  DataGridModel* results = results_[static_cast<int>(system)];
  const TBookmark person = persons_->current();
  const TBookmark result = results->current();
  if (!person.isValid() || !result.isValid()) return;
  const QString id = person.key.front().toString();
  // A number written by another program may be none: said as the loader says a field of the wrong kind.
  const std::optional<qlonglong> number = wholeNumber(result.key.value(1));
  if (!number || *number < 0 || *number > std::numeric_limits<qint32>::max()) {
    showErrorNoIcon(withReason(catalogue::message(Message::ReportLoadError),
                               QStringLiteral("Pole Nr nie zawiera liczby całkowitej.")));
    readAfresh();
    return;
  }
  const int nr = static_cast<int>(*number);
  switch (system) {
    case screening::System::Hearing:
      return showAction<TAudimo>(id, nr);
    case screening::System::Vision:
      return showAction<TVisimo>(id, nr);
    case screening::System::Speech:
      return showAction<TFonimo>(id, nr);
  }
}

template <class Record>
void TFDataBase::showAction(const QString& id, int nr) {
  // The records are this action's own: another action run while the preview
  // waits loads its own and cannot take these away.
  const LoadedResult<Record> loaded = loadResult<Record>(db_, id, nr);
  if (!loaded.loaded()) {
    showErrorNoIcon(withReason(catalogue::message(Message::ReportLoadError), loaded.reason));
    readAfresh();
    return;
  }
  try {
    if (!present(loaded.person, loaded.result)) showErrorNoIcon(catalogue::message(Message::ReportPrepareError));
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
  }
}
