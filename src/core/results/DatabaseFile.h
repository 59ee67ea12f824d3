#pragma once

#include <QString>

// Whether `path` is the database at `databasePath` or one of its companion
// files (-wal, -shm, -journal), under whatever name or link it is reached,
// also a companion not yet made. Import never takes such a file for a result,
// and no document is ever written over one.
bool isDatabaseFile(const QString& path, const QString& databasePath);

// `path` with its links followed as far as they go, to the name a writer
// through it would reach (which need not exist yet); empty when the links
// go round in a circle.
QString linkTarget(const QString& path);
