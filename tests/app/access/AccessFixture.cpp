/*
 * Helpers for the access window tests: they type into edits, drive a modal dialog from inside its
 * own loop and read the stored settings back.
 */
#include "AccessFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "settings/Settings.h"

namespace accesstest {

void type(QLineEdit* edit, const QString& text) { QTest::keyClicks(edit, text); }

void typeAndEnter(QLineEdit* edit, const QString& text) {
  type(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

int execWith(QDialog& dialog, const std::function<void()>& script, bool* leftOpen) {
  bool open = false;
  // Queued before exec(), so it fires once the dialog's loop runs. A script that closes the window
  // itself keeps its own result; otherwise reject() ends exec().
  QTimer::singleShot(0, &dialog, [&] {
    script();
    open = dialog.isVisible();
    if (open) dialog.reject();
  });
  const int result = dialog.exec();
  if (leftOpen != nullptr) *leftOpen = open;
  return result;
}

bool isLocked(const QLineEdit* edit) {
  const QPalette standard = QApplication::palette(edit);
  // Both signs are needed: a read-only edit in the normal colour does not count as locked.
  return edit->isReadOnly() && edit->palette().color(QPalette::Base) == standard.color(QPalette::Button);
}

QString programFile() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"))
      .fileName();
}

QString storedText() {
  const settings::StoredPasswordEntry e = settings::readStoredPasswordEntry();
  return e.state == settings::StoredPasswordEntry::State::Text ? e.text : QString();
}

}  // namespace accesstest
