#pragma once

#include "import/BatchImport.h"
#include "import/SingleFileImport.h"
#include "shell/Dialogs.h"

// The batch's hooks with its boxes shown through the dialogs in force (a
// test's script), as the window shows them.
inline BatchHooks showingBoxes(BatchHooks hooks = {}) {
  hooks.box = [](BoxKind kind, const QString& text) { showBoxOfKind(kind, text); };
  return hooks;
}

// The chosen file imported with its boxes shown through the dialogs in
// force, in their order, as the window shows them.
inline std::optional<StoreReceipt> importShowingBoxes(DbConnection& db, const QString& path) {
  ImportBoxes boxes;
  const std::optional<StoreReceipt> stored = importChosenFile(db, path, boxes);
  for (const ImportBox& box : boxes) showBoxOfKind(box.kind, box.text);
  return stored;
}
