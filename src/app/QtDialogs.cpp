/*
 * Shows message boxes and file choosers and returns once the operator has answered. showBox turns
 * the kind into an icon and buttons, and the button pressed back into a BoxAnswer; the file
 * choosers return the chosen path, or an empty string when cancelled.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
QMessageBox::Icon iconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error:
      return QMessageBox::Critical;
    case BoxKind::Warning:
      return QMessageBox::Warning;
    case BoxKind::Information:
      return QMessageBox::Information;
    case BoxKind::Question:
      return QMessageBox::Question;
    case BoxKind::ErrorNoIcon:
    case BoxKind::Summary:
      return QMessageBox::NoIcon;
  }
  // Reached only by a value outside the cases above.
  return QMessageBox::NoIcon;
}
}  // namespace

BoxAnswer QtDialogs::showBox(BoxKind kind, const QString& caption, const QString& text, BoxAnswer defaultAnswer) {
  const bool question = kind == BoxKind::Question;
  QMessageBox box(iconOf(kind), caption, text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  // The default answer counts for questions only, and there anything other than No makes Yes the
  // default button.
  const bool defaultNo = question && defaultAnswer == BoxAnswer::No;
  box.setDefaultButton(!question ? QMessageBox::Ok : defaultNo ? QMessageBox::No : QMessageBox::Yes);
  const int answer = box.exec();
  if (!question) return BoxAnswer::Ok;
  // Any result but Yes counts as No, so a question never answers Ok.
  return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
}

QString QtDialogs::saveFile(const QString& title, const QString& suggested, const QString& filter) {
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter);
}
