#pragma once

#include <QColor>
#include <QList>
#include <QTableView>

#include "db/TableGridModel.h"

// A data grid over one table object: whole rows selected, several at once
// (a plain click selects the clicked row alone), no cell editing, bold texts
// and titles. Its current row and the table object's current row are one:
// moving in the grid moves the table, and the grid follows when the table
// moves by itself. Rows are read a screenful at a time. When a read fails,
// the grid says so where its rows would be, never showing an empty table.
class DataGrid : public QTableView {
  Q_OBJECT

 public:
  struct Column {
    GridColumn column;
    int width = 0;  // 0: the grid's default
  };

  DataGrid(const QString& objectName, TTable& table, const QList<Column>& columns, QWidget* parent = nullptr);

  TableGridModel* gridModel() const { return model_; }
  void setBackground(const QColor& colour);
  // The title background of the column showing `field`.
  void setTitleBackground(const QString& field, const QColor& colour);

  // The selected rows in grid order.
  QList<int> selectedRowNumbers() const;
  // The positions of the selected rows in grid order, for actions that delete them.
  QList<TBookmark> selectedBookmarks() const;

 Q_SIGNALS:
  // Ctrl+Delete, the grid's own keyboard delete; the window decides.
  void deleteKeyPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Moving down or to the end counts the rows first, so that the last row is the table's.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void viewCurrentChanged(const QModelIndex& current);
  void tableMoved(int row);
  void fitPageToView();

  TableGridModel* model_ = nullptr;
  bool following_ = false;
};
