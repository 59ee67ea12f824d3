#pragma once

#include <QDateEdit>

// A date field wide enough for the widest date of its format in its font,
// whatever room the style's frame and buttons take: QDateEdit's own measure
// is that of a combo box, which some styles draw with wider buttons.
class DateField : public QDateEdit {
  Q_OBJECT

 public:
  using QDateEdit::QDateEdit;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int wholeDateWidth(int height) const;
};
