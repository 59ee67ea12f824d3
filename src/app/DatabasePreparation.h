#pragma once

#include <QString>

class QWidget;

// Opens the results database once on a thread of its own before the
// program's data module does: the first start creates its tables there and
// an older database is upgraded there, while a small window with a busy bar
// says so when it takes more than a moment. Answers the reason the database
// cannot be opened, empty when it can (then it holds the current schema and
// the data module opens it at once).
QString prepareDatabase(const QString& databasePath, QWidget* parent = nullptr);
