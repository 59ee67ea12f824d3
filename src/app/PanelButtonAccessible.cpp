/*
 * Gives Qt's accessibility layer a push-button interface for each PanelButton. The button's
 * constructor calls install(), after which Qt asks panelButtonFactory for the interface. A press
 * made through it ends in PanelButton::click() and so emits the same signals as a key press.
 */
#include "PanelButtonAccessible.h"

#include "PanelButton.h"

namespace {

QAccessibleInterface* panelButtonFactory(const QString& className, QObject* object) {
  // Qt asks with the object's own class name first, then with those of its base classes; nullptr
  // lets it go on looking.
  if (className != QLatin1String(PanelButton::staticMetaObject.className()) || !object->isWidgetType()) return nullptr;
  return new PanelButtonAccessible(static_cast<PanelButton*>(object));
}

}  // namespace

PanelButtonAccessible::PanelButtonAccessible(PanelButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

QString PanelButtonAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    // The caption as seen: its padding spaces are not read out.
    const QString name = widget()->accessibleName();
    return (name.isEmpty() ? static_cast<PanelButton*>(widget())->caption() : name).trimmed();
  }
  return QAccessibleWidget::text(t);
}

QStringList PanelButtonAccessible::actionNames() const {
  QStringList names;
  // A disabled button does not offer the press, which click() would ignore anyway.
  if (widget()->isEnabled()) names << pressAction();
  return names << QAccessibleWidget::actionNames();
}

void PanelButtonAccessible::doAction(const QString& actionName) {
  if (actionName == pressAction())
    static_cast<PanelButton*>(widget())->click();
  else
    QAccessibleWidget::doAction(actionName);
}

QStringList PanelButtonAccessible::keyBindingsForAction(const QString& actionName) const {
  if (actionName == pressAction()) return {QStringLiteral("Space"), QStringLiteral("Return")};
  return QAccessibleWidget::keyBindingsForAction(actionName);
}

void PanelButtonAccessible::install() {
  // The static is initialised once, so the factory is registered once however many buttons are
  // made.
  static const bool installed = [] {
    QAccessible::installFactory(panelButtonFactory);
    return true;
  }();
  (void)installed;
}
