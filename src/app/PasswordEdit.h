#pragma once

#include <QLineEdit>

// A single-line edit for a password: shows "*" for every character and turns
// every letter into a capital as it arrives (typed, pasted or set), so a
// password typed in small letters is the same password as in capitals.
class PasswordEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit PasswordEdit(QWidget* parent = nullptr);

  // Read-only in the button-face colour, or editable in the window colour.
  void setLocked(bool locked);
  bool isLocked() const { return isReadOnly(); }
};
