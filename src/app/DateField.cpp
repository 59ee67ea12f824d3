#include "DateField.h"

#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace {
// A line edit keeps two pixels each side of its text and one for the cursor.
constexpr int kEditMargins = 5;
constexpr int kProbeWidth = 1000;
}  // namespace

int DateField::wholeDateWidth(int height) const {
  // The format's characters, each digit as wide as the widest digit.
  const QFontMetrics fm = fontMetrics();
  int digit = 0;
  for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
  int text = 0;
  for (const QChar c : displayFormat()) text += c.isLetter() ? digit : fm.horizontalAdvance(c);
  QRect field;
  if (calendarPopup()) {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.rect = QRect(0, 0, kProbeWidth, height);
    field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  } else {
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    opt.rect = QRect(0, 0, kProbeWidth, height);
    field = style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, this);
  }
  return text + kEditMargins + (kProbeWidth - field.width());
}

QSize DateField::sizeHint() const {
  QSize hint = QDateEdit::sizeHint();
  hint.setWidth(std::max(hint.width(), wholeDateWidth(hint.height())));
  return hint;
}

QSize DateField::minimumSizeHint() const {
  QSize hint = QDateEdit::minimumSizeHint();
  hint.setWidth(std::max(hint.width(), wholeDateWidth(hint.height())));
  return hint;
}
