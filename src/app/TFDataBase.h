#pragma once

#include <QDialog>

// The database window: browsing, searching and deleting persons and results.
class TFDataBase : public QDialog {
  Q_OBJECT

 public:
  explicit TFDataBase(QWidget* parent = nullptr);
};
