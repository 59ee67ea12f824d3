/*
 * Builds a masked edit from two helpers: a validator that rewrites the text in capitals and
 * accepts everything, and a proxy style that fixes the mask character.
 */
#include "PasswordEdit.h"

#include <QApplication>
#include <QProxyStyle>
#include <QValidator>

namespace {

class UpperCaseValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    input = input.toUpper();
    // Upper-casing can change the length (ß becomes SS), so the cursor is kept within the text.
    if (pos > input.size()) pos = static_cast<int>(input.size());
    return Acceptable;
  }
  void fixup(QString& input) const override { input = input.toUpper(); }
};

// Some styles mask with a bullet; the program's edits show "*".
class StarMaskStyle final : public QProxyStyle {
 public:
  explicit StarMaskStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return QLatin1Char('*').unicode();
    // No delay: a typed character is masked at once and never shown briefly.
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

PasswordEdit::PasswordEdit(QWidget* parent) : QLineEdit(parent) {
  auto* style = new StarMaskStyle(QApplication::style()->name());
  // setStyle() does not take ownership, so the edit becomes the parent that deletes the style.
  style->setParent(this);
  setStyle(style);
  setEchoMode(QLineEdit::Password);
  setValidator(new UpperCaseValidator(this));
  setLocked(false);
}

void PasswordEdit::setLocked(bool locked) {
  setReadOnly(locked);
  QPalette p = palette();
  const QPalette standard = QApplication::palette(this);
  p.setColor(QPalette::Base, locked ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
  setPalette(p);
}
