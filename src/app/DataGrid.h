#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QTableView>

#include "db/TableGridModel.h"

// The model a data grid shows: a table's grid model with the look of its
// titles added. Its window owns it.
class DataGridModel final : public TableGridModel {
 public:
  using TableGridModel::TableGridModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  QHash<QString, QColor> titleBackgrounds;
};

// A data grid showing one model: whole rows selected, several at once (a
// plain click selects the clicked row alone), no cell editing, bold texts
// and titles. The model keeps the current row: moving in the grid moves the
// model's, and the grid follows when the model moves by itself. Rows are
// read a screenful at a time. When a read fails, the grid says so where its
// rows would be, never showing an empty table.
class DataGrid : public QTableView {
  Q_OBJECT

 public:
  // `widths` of the model's columns in order; 0: the grid's default. The model is not owned.
  DataGrid(const QString& objectName, DataGridModel* model, const QList<int>& widths, QWidget* parent = nullptr);

  DataGridModel* gridModel() const { return model_; }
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
  void modelMoved(int row);
  void fitPageToView();

  DataGridModel* model_ = nullptr;
  bool following_ = false;
};
