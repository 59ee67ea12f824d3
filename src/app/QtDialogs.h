#pragma once

#include "shell/Dialogs.h"

// The program's dialogs: QMessageBox and QFileDialog, modal for the whole
// program, parented to the active window.
class QtDialogs final : public Dialogs {
 public:
  BoxAnswer showBox(BoxKind kind, const QString& caption, const QString& text, BoxAnswer defaultAnswer) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& suggested, const QString& filter) override;
};
