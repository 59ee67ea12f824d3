/*
 * Keeps a cursor, held as a key, over the rows the page reader lets through. Reading a row or a
 * field first goes through sync(), which compares the master's Id and the connection's version
 * with those last seen and repairs the position. The count, the record number and the row's values
 * are caches, dropped on a change and filled when next asked for. A detail table passes its
 * master's currentChanged() on as its own changed(), and takes the new range when it is next used.
 */
#include "db/TTable.h"

#include <cmath>
#include <limits>

#include "db/BackgroundCounter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "results/FloatText.h"

namespace {

bool isEmptyValue(const QVariant& v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString keyEquals(const TableDef& def) {
  QStringList parts;
  // Two key fields A and B give "A = ? AND B = ?", so a Key bound to it must hold its values in
  // keyFields order.
  for (const QString& k : def.keyFields) parts << k + QStringLiteral(" = ?");
  return parts.join(QStringLiteral(" AND "));
}

}  // namespace

TTable::TTable(DbConnection& db, const TableDef& def, TTable* master)
    : db_(db), def_(def), master_(master), reader_(db, def, master != nullptr) {
  listenerId_ = db_.addListener([this] { Q_EMIT changed(); });
  if (master_ != nullptr) {
    // The master moved: this table's range is another one now.
    connect(master_, &TTable::currentChanged, this, &TTable::changed);
  }
}

TTable::~TTable() { db_.removeListener(listenerId_); }

// ---- keeping the cursor in step with the data and the master ----

std::optional<QString> TTable::masterId() {
  // The master is synced first, so a write that removed its row is noticed before its Id is used.
  // No value means it has no current row.
  master_->sync();
  if (!master_->cur_) return std::nullopt;
  return master_->cur_->value(0).toString();
}

void TTable::resetPosition() {
  cur_.reset();
  positioned_ = false;
  moveUnannounced_ = true;
  recNo_ = -1;
  count_ = -1;
  ++resets_;
  rowLoaded_ = false;
}

void TTable::announceMove() {
  // A grid answering changed() has usually placed the table on its new first
  // row already, and said so; saying it twice would make every detail table
  // read its rows twice.
  if (!moveUnannounced_) return;
  moveUnannounced_ = false;
  Q_EMIT currentChanged();
}

void TTable::syncRange() {
  if (master_ == nullptr) return;
  const std::optional<QString> id = masterId();
  // rangeKnown_ tells the first call apart from a master without a row: both ranges are nullopt
  // then, and comparing them alone would skip setRange.
  if (!rangeKnown_ || id != reader_.range()) {
    rangeKnown_ = true;
    reader_.setRange(id);
    endEditing();
    resetPosition();
  }
}

void TTable::sync() {
  syncRange();
  if (seenVersion_ != db_.version()) {
    seenVersion_ = db_.version();
    count_ = -1;
    ++resets_;
    recNo_ = -1;
    rowLoaded_ = false;
    if (positioned_ && cur_ && !reader_.contains(*cur_)) {
      // The current row went away: the row after it takes its place, or else the one before.
      const Key gone = *cur_;
      std::optional<Key> k = reader_.keyNear(gone, false);
      if (!k) k = reader_.keyNear(gone, true);
      endEditing();
      moveToKey(k, -1);
    }
  }
  if (!positioned_) {
    positioned_ = true;
    // With no key to start from, the search begins at the first visible row, whose record number
    // is 1 without counting.
    const std::optional<Key> k = reader_.keyNear(std::nullopt, false);
    moveToKey(k, k ? 1 : -1);
  }
}

KeysetPageReader& TTable::pages() {
  sync();
  return reader_;
}

void TTable::moveToKey(const std::optional<Key>& key, int recNo) {
  // Set even when the key stays the same, so passing -1 makes recNo() count again. All fields are
  // settled before the signal, because a slot may call back into this table.
  recNo_ = key ? recNo : -1;
  if (key == cur_) return;
  cur_ = key;
  rowLoaded_ = false;
  moveUnannounced_ = false;
  Q_EMIT currentChanged();
}

void TTable::loadRow() {
  if (rowLoaded_) return;
  const QList<QVariantList> rows =
      db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(def_.fields.join(QStringLiteral(", ")), def_.name, keyEquals(def_)),
                 *cur_);
  if (rows.isEmpty()) throw DbError(QStringLiteral("Bieżący wiersz tabeli %1 już nie istnieje.").arg(def_.name));
  row_ = rows.first();
  rowLoaded_ = true;
}

// ---- counting and moving ----

int TTable::recordCount() {
  sync();
  if (count_ < 0) count_ = reader_.count();
  return count_;
}

bool TTable::countsElsewhere() const {
  return counter_ != nullptr && master_ == nullptr && reader_.filtered() && !reader_.conditions().isEmpty();
}

void TTable::countElsewhere(QObject* context, std::function<void(int)> done) {
  sync();
  CountRequest request{&def_, master_ != nullptr, reader_.range(), reader_.conditions(), reader_.filtered()};
  // The count arrives later, so it is kept only if neither the resets nor the version moved since
  // the request. A late or failed one (-1) is still handed to done, but not cached.
  counter_->count(std::move(request), context,
                  [this, resets = resets_, version = db_.version(), done = std::move(done)](int n) {
                    if (n >= 0 && resets == resets_ && version == db_.version()) count_ = n;
                    done(n);
                  });
}

int TTable::recNo() {
  sync();
  if (!cur_) return 0;
  if (recNo_ < 0) recNo_ = reader_.rowsBefore(*cur_) + 1;
  return recNo_;
}

bool TTable::locate(const QString& name, const QVariant& value) {
  sync();
  const std::optional<Key> k = reader_.firstWhere(name, value);
  if (!k) return false;
  endEditing();
  moveToKey(k, -1);
  return true;
}

// ---- editing and deleting ----

void TTable::edit() {
  sync();
  if (state_ != State::Browse) return;
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza do edycji.").arg(def_.name));
  state_ = State::Edit;
}

void TTable::deleteRecord() {
  sync();
  endEditing();
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza do usunięcia.").arg(def_.name));
  const Key gone = *cur_;
  db_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(def_.name, keyEquals(def_)), gone);
  reader_.forget();
  // The following row inherits the deleted row's number: deleting 3 of 5 makes the old 4 the new
  // 3. Without a following row the number drops by one, 5 to 4. An unknown number stays -1.
  int rec = recNo_;
  std::optional<Key> k = reader_.keyNear(gone, false);
  if (!k) {
    k = reader_.keyNear(gone, true);
    rec = rec > 1 ? rec - 1 : -1;
  }
  db_.bump();
  // Taking over the version just raised keeps the next sync() from treating this table's own
  // delete as a foreign write. Listeners are notified last, when the cursor already stands on its
  // new row.
  seenVersion_ = db_.version();
  count_ = -1;
  ++resets_;
  rowLoaded_ = false;
  moveToKey(k, rec);
  db_.notify();
}

// ---- reading fields ----

QVariant TTable::fieldValue(const QString& name) {
  sync();
  const QString f = field(name);
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza.").arg(def_.name));
  loadRow();
  return row_.value(def_.fields.indexOf(f));
}

QString TTable::fieldText(const QString& name) {
  const QVariant v = fieldValue(name);
  if (v.isNull()) return QString::fromLatin1("");
  // A Float field whose value came back as text is shown as it stands; a numeric one is narrowed
  // to single precision before formatting.
  if (def_.typeOf(field(name)) == FieldType::Float && v.typeId() != QMetaType::QString)
    return floatText(static_cast<float>(v.toDouble()));
  return v.toString();
}

int TTable::fieldInt(const QString& name) {
  const QVariant v = fieldValue(name);
  if (isEmptyValue(v)) return 0;
  const std::optional<qlonglong> n = wholeNumber(v);
  // A whole number outside 32 bits, such as 2147483648, throws here instead of being cut by the
  // cast below.
  if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("Pole %1 nie zawiera liczby całkowitej.").arg(field(name)));
  return static_cast<int>(*n);
}

double TTable::fieldFloat(const QString& name) {
  const QVariant v = fieldValue(name);
  if (isEmptyValue(v)) return 0.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) throw DbError(QStringLiteral("Pole %1 nie zawiera liczby.").arg(field(name)));
  return d;
}

// ---- bookmarks ----

TBookmark TTable::bookmark() {
  sync();
  return TBookmark{cur_.value_or(Key())};
}

bool TTable::gotoBookmark(const TBookmark& mark) {
  sync();
  if (!mark.isValid() || mark.key.size() != def_.keyFields.size()) return false;
  // The current row is known to exist since the last write noticed.
  if (mark.key != cur_ && !reader_.contains(mark.key)) return false;
  endEditing();
  moveToKey(mark.key, -1);
  return true;
}

bool TTable::gotoBookmark(const TBookmark& mark, int knownRecNo) {
  if (!gotoBookmark(mark)) return false;
  if (knownRecNo >= 1) recNo_ = knownRecNo;
  return true;
}

// ---- filter ----

void TTable::setFilterText(const QString& text) {
  // The reader takes the text first: if it throws, filterText_ and the position are untouched.
  // While filtering is off the visible rows do not change, so nothing is reset or announced.
  reader_.setFilterText(text);
  filterText_ = text;
  if (!reader_.filtered()) return;
  endEditing();
  resetPosition();
  Q_EMIT changed();
  announceMove();
}

void TTable::setFiltered(bool on) {
  if (on == reader_.filtered()) return;
  sync();
  endEditing();
  const std::optional<Key> keep = cur_;
  reader_.setFiltered(on);
  resetPosition();
  // Switching the filter off keeps the current row; switching it on starts at the first row shown.
  if (!on && keep) {
    // Marking the table positioned stops the next sync() from going to the first row. The record
    // number stays unknown, as rows that were hidden may now come before this one.
    positioned_ = true;
    cur_ = keep;
  }
  Q_EMIT changed();
  announceMove();
}

// ---- writes made elsewhere ----

void TTable::placeOn(const QVariantList& key, bool knownToExist) {
  // Only the range is synced here, since a full sync() would first look up the old current row,
  // which is about to be left anyway.
  syncRange();
  const std::optional<QString>& range = reader_.range();
  const bool visibleWithoutAsking =
      knownToExist && !reader_.filtered() && (master_ == nullptr || (range && key.value(0).toString() == *range));
  if (visibleWithoutAsking) {
    endEditing();
    // The position is replaced outright, so the version is taken as seen and the caches a full
    // sync() would have dropped are dropped here.
    seenVersion_ = db_.version();
    count_ = -1;
    ++resets_;
    rowLoaded_ = false;
    positioned_ = true;
    moveToKey(key, -1);
    return;
  }
  sync();
  if (!reader_.contains(key)) return;
  endEditing();
  moveToKey(key, -1);
}
