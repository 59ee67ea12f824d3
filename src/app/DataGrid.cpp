/*
 * Keeps a table view and its model on the same current row, and gives the titles their colours and
 * marks. The selection model and the data model each report a move; viewCurrentChanged() and
 * modelMoved() hand it to the other side, while following_ stops the grid's own adjustment from
 * going back. Resizing sets how many rows the model reads at a time, and a failed read is reported
 * over the empty viewport.
 */
#include "DataGrid.h"

#include <QBrush>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "AppFonts.h"
#include "GridHeader.h"

// Coloured column titles and the row title's mark are answered here; everything else falls through
// to the base model. The mark is the base's display text, handed out under MarkRole while
// DisplayRole answers empty, so the style draws no second mark beneath the painted one.
QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const bool titled = orientation == Qt::Horizontal && section >= 0 && section < columns().size() &&
                      titleBackgrounds.contains(columns()[section].field);
  if (titled && role == Qt::BackgroundRole) return QBrush(titleBackgrounds.value(columns()[section].field));
  // Dark text on a light title, whatever the desktop's palette gives the others.
  if (titled && role == Qt::ForegroundRole) return QBrush(Qt::black);
  // The current row's mark is a glyph the title row paints; a screen reader
  // says what it means instead.
  if (orientation == Qt::Vertical) {
    const QString mark = TableGridModel::headerData(section, orientation, Qt::DisplayRole).toString();
    if (role == GridHeader::MarkRole) return mark;
    if (role == Qt::DisplayRole) return QString();
    if (role == Qt::AccessibleTextRole) return mark.isEmpty() ? QString() : QStringLiteral("bieżący wiersz");
  }
  return TableGridModel::headerData(section, orientation, role);
}

DataGrid::DataGrid(const QString& objectName, DataGridModel* model, const QList<int>& widths, QWidget* parent)
    : QTableView(parent), model_(model) {
  setObjectName(objectName);
  setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
  setVerticalHeader(new GridHeader(Qt::Vertical, this));
  // This call makes the selection model that is connected below, and the column widths need the
  // model's sections. Another setModel() would bring a new selection model without that
  // connection.
  setModel(model_);

  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setAlternatingRowColors(false);

  QFont bold = appfonts::windowDefault();
  bold.setBold(true);
  setFont(bold);
  horizontalHeader()->setFont(bold);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Fixed row heights keep a grid of a million rows as cheap as a small one.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Measured after setFont(), so the height is that of the bold font.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // A narrow row title column marks the current row, selected or not.
  verticalHeader()->setFixedWidth(static_cast<int>(std::lround(14 * appfonts::scale())));
  verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setSectionsClickable(false);

  // Widths grow with the fonts: 50 at a scale of 1.25 is 62.5, rounded to 63. A 0 leaves the
  // default.
  for (int i = 0; i < widths.size(); ++i)
    if (widths[i] > 0) setColumnWidth(i, static_cast<int>(std::lround(widths[i] * appfonts::scale())));

  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::viewCurrentChanged);
  connect(model_, &TableGridModel::currentRowMoved, this, &DataGrid::modelMoved);
  // The failure message is painted, not held in a widget, so a change of state needs a repaint.
  connect(model_, &TableGridModel::readFailureChanged, viewport(), [this] { viewport()->update(); });
  // The model may have found its current row before the grid showed it.
  modelMoved(model_->currentRow());
}

void DataGrid::setBackground(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colour);
  // A coloured group around the grid must not lend it its white text.
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
}

// No headerDataChanged is emitted here, so the title row is repainted by hand and keeps its
// measured size hint.
void DataGrid::setTitleBackground(const QString& field, const QColor& colour) {
  model_->titleBackgrounds.insert(field, colour);
  horizontalHeader()->viewport()->update();
}

QList<int> DataGrid::selectedRowNumbers() const {
  QList<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows << r;
  // Ranges need not come in row order, and unique() drops only equal neighbours, so the sort goes
  // first: ranges 5-6 and 2-3 give 2, 3, 5, 6.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

QList<TBookmark> DataGrid::selectedBookmarks() const { return model_->bookmarksAt(selectedRowNumbers()); }

// An invalid index is not passed on: the model keeps its row when the view loses its own.
void DataGrid::viewCurrentChanged(const QModelIndex& current) {
  if (following_ || !current.isValid()) return;
  model_->setCurrentRow(current.row());
}

// An invalid index has row -1, so a request for no row ends at once when there is none. NoUpdate
// moves the current row and leaves the selection as it is.
void DataGrid::modelMoved(int row) {
  if (currentIndex().row() == row && (row >= 0 || !currentIndex().isValid())) return;
  following_ = true;
  if (row < 0) {
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
  }
  following_ = false;
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    Q_EMIT deleteKeyPressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const bool forward = action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveEnd;
  // Has to run before the base class works out the target, which it takes from the rows known so
  // far.
  if (forward && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
  return QTableView::moveCursor(action, modifiers);
}

void DataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitPageToView();
}

void DataGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // Rows that are still there stay in view without the message.
  if (!model_->readFailed() || model_->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(Qt::darkRed);
  painter.drawText(viewport()->rect().adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Nie można odczytać danych z bazy:\n") + model_->lastError());
}

void DataGrid::fitPageToView() {
  // A page is about what the grid shows at once.
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  // A viewport of 300 pixels with rows of 20 asks for 15 + 2 = 17 rows.
  model_->setPageSize(viewport()->height() / rowHeight + 2);
}
