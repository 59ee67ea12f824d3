#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "results/RecordFields.h"
#include "results/Records.h"

struct FileOrigin;

// The rows a store writes, built the same way whether one store writes them
// one at a time or a station's sending writes a group of them at once.
namespace storerows {

// How far a copy's modification time may lie from the original's: copying
// through FAT, a zip or a network share rounds it to 2 s.
inline constexpr qint64 kCopyTimeSlackMs = 2000;

// A new person row: every field with the counters at 0 (or at `counters`,
// each system's in the order of the systems), then the case-folded copies
// the searches use.
const QStringList& personColumns();
QVariantList personValues(const TPerson& person, const QVariantList& counters = {});

// What a store reads of a stored person: each system's counter (in the order
// of the systems), then the fields its findings and mix-up check need.
const QStringList& personReadColumns();
// The person as stored from a row of personReadColumns(); `counters`
// receives the counters as stored.
TPerson personFromRead(const QString& id, const QVariantList& row, QVariantList* counters);

// A result row: Id, Nr, every other field of the record under its own name,
// and Wniosek, its finding as the report page of the stored person shows it.
template <typename Result>
QStringList resultColumns() {
  QStringList columns{QStringLiteral("Id"), QStringLiteral("Nr")};
  forEachField(Result{}, [&](const char* name, const auto&) {
    if (qstrcmp(name, "Nr") != 0) columns << QLatin1String(name);
  });
  columns << QStringLiteral("Wniosek");
  return columns;
}
QVariantList resultValues(const TAudimo& r, const QString& id, int nr, const TPerson& stored);
QVariantList resultValues(const TVisimo& r, const QString& id, int nr, const TPerson& stored);
QVariantList resultValues(const TFonimo& r, const QString& id, int nr, const TPerson& stored);

// A journal row of a stored file; importedAt and computer of the origin, or
// now and this computer when it gives none.
const QStringList& journalColumns();
QVariantList journalValues(const QString& table, const FileOrigin& origin, const QString& id, int nr,
                           const QString& mixup);

// The next number of a counter as stored: an empty or unreadable counter is
// an error (DbError), a negative one counts from 0.
int nextNumber(const QVariant& stored, const char* counter);
// The number of a new result: past the counter, and past `highest`, the
// highest Nr stored under the Id (NULL: none).
int newNumber(const QVariant& counter, const QVariant& highest, const char* counterName);

// Names the difference when a file's person was stored under other names
// (the Id takes only the initials and the PESEL); empty when they agree.
QString mixupText(const TPerson& file, const TPerson& stored);

// "INSERT INTO table (columns) VALUES (?, ...), ..." for `rows` rows.
QString insertStatement(const QString& table, const QStringList& columns, int rows = 1);

}  // namespace storerows
