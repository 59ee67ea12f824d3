#pragma once

#include <QAccessibleWidget>

class PanelButton;

// What assistive technology sees of a panel button: a push button named by
// its caption, described by its tool tip, that can be pressed. Without it a
// panel is a frame that only takes the focus.
class PanelButtonAccessible final : public QAccessibleWidget {
 public:
  explicit PanelButtonAccessible(PanelButton* button);

  QString text(QAccessible::Text t) const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  // Makes every panel button answer with this interface; once is enough.
  static void install();
};
