#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QVariantList>

#include "db/DbConnection.h"

// Gives the first hearing result of child `id` `count` more copies (numbers
// 1001, 1002, ...), so that "every result" makes that many more pages.
inline void addHearingCopies(const QString& path, const QString& id, int count) {
  DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs);
  QStringList columns;
  for (const QVariantList& row : db.select(QStringLiteral("PRAGMA table_info(audimo)")))
    columns << row.value(1).toString();
  QStringList copied = columns;
  for (QString& c : copied)
    if (c == QStringLiteral("Nr")) c = QStringLiteral("n.k + 1000");
  db.begin();
  db.execute(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                            "INSERT INTO audimo (%1) SELECT %2 FROM audimo a, n WHERE a.Id = ? AND a.Nr = 1")
                 .arg(columns.join(QStringLiteral(", ")), copied.join(QStringLiteral(", "))),
             {count, id});
  db.commit();
}

// The visible top-level dialog other than `except`, or nullptr.
inline QDialog* shownDialogBesides(const QWidget* except) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d != except && d->isVisible()) return d;
  return nullptr;
}
