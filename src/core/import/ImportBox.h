#pragma once

#include <QList>
#include <QString>

#include "shell/Dialogs.h"

// A box an import asks its caller to show: the core shows none itself, the
// window shows it and the command line prints it.
struct ImportBox {
  BoxKind kind = BoxKind::Error;
  QString text;
  bool operator==(const ImportBox&) const = default;
};

using ImportBoxes = QList<ImportBox>;
