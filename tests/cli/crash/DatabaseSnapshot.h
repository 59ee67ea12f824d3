#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

// Everything a crash check needs from a results database, read in one go
// while no import runs: the person rows by Id, the result rows of each table,
// and the engine's own integrity verdict.
struct DatabaseSnapshot {
  QString integrity;                           // "ok" for a sound database
  QHash<QString, QVariantMap> persons;         // by Id
  QHash<QString, QList<QVariantMap>> results;  // by table: "audimo", "visimo", "fonimo"

  // Reads `path`; an empty snapshot (no tables yet) when the file does not
  // exist or holds no tables. Answers false with a message when it cannot be read.
  static bool read(const QString& path, DatabaseSnapshot* out, QString* error);
};
