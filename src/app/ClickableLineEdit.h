#pragma once

#include <QLineEdit>

// A line edit that tells when it was clicked (mouse button released over it),
// after it has placed its cursor.
class ClickableLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

 Q_SIGNALS:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
