#pragma once

#include <QObject>

class QWidget;

// Keeps buttons from answering the second press of a double click. A button
// that had the first press has opened a box by then; one that did not was
// put under the mouse by the first (a window opened over the button that
// opened it), and pressing it would be an action nobody chose.
class DoubleClickGuard final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Guards `button`; the guard stays the button's as long as it lives.
  void guard(QWidget* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
