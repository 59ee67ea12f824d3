#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "ResultData.h"

// Synthetic result files of the three screening systems, with the rows their
// import must leave in the database. Deterministic for a given seed.
namespace benchgen {

// One row of a table: field names in table order and their values (int,
// float or QString).
struct Row {
  QStringList fields;
  QVariantList values;

  QVariant value(const QString& field) const { return values.value(fields.indexOf(field)); }
  void set(const QString& field, const QVariant& value) { values[fields.indexOf(field)] = value; }
};

struct ResultFile {
  QString fileName;  // bare name; names sort in the order of the batch
  QString table;     // "audimo", "visimo" or "fonimo"
  QString personId;
  int pid = 0;         // unique among all files of one generator
  QByteArray bytes;    // the file's content, Windows-1250
  QDateTime modified;  // local time; its date is the examination date
  // The result row. Its Nr is the number the result gets when the batch alone
  // is imported, in name order, into an empty database.
  Row row;
};

struct Person {
  QString id;
  PersonData data;
  // The person row as that same import leaves it: the values of the person's
  // first file in name order (with no sex code unless it is a hearing file)
  // and the final counters.
  Row row;
};

struct Batch {
  QList<Person> persons;
  QList<ResultFile> files;  // in name order
};

class ResultFileGenerator {
 public:
  // `decimalSeparator` is the one the import reads scores with (its regional
  // settings): word test scores are written with it.
  ResultFileGenerator(quint32 seed, const QString& decimalSeparator);

  // `fileCount` files of new persons, each person with one to three results
  // spread over the batch. Persons, PIDs and file names never repeat across
  // the batches of one generator.
  Batch makeBatch(int fileCount);

 private:
  int number(int lowest, int highest);  // inclusive
  bool chance(int percent);
  const QString& pick(const QStringList& values);
  QString digits(int count, int lowest = 0, int highest = 9);
  template <typename T>
  void shuffle(QList<T>& list);

  PersonData makePerson();
  QString makePesel(const QDate& birth, bool male);
  Score makeScore();
  QDateTime makeExaminationTime();
  ResultFile makeHearing(const PersonData& person);
  ResultFile makeVision(const PersonData& person);
  ResultFile makeSpeech(const PersonData& person);

  QRandomGenerator random_;
  QString decimalSeparator_;
  QSet<QString> usedPesels_;
  int nextPid_ = 1;
  int nextFileIndex_ = 1;
};

// Writes every file of the batch into `dir` (which must exist) with its
// modification time. Answers false with a message on the first failure.
bool writeBatch(const Batch& batch, const QString& dir, QString* error);

// The file date text the import stamps on a result: yyyy-MM-dd in local time.
QString fileDateText(const QDateTime& modified);

// An SQL script (UTF-8) that inserts exactly the rows of the batch, persons
// with their final counters, and the journal rows of its files written into
// `dir`, in one durable transaction.
QByteArray baselineSql(const Batch& batch, const QString& dir);

}  // namespace benchgen
