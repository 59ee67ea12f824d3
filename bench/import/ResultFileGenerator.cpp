/*
 * Builds a batch of random persons and examination results, and writes it out as files and as the
 * SQL rows expected from importing them. Each result is drawn once into a data struct, from which
 * both the encoded line and the table row are made, so the two agree. makeBatch() then shuffles
 * the files, names them and only after that assigns result numbers and person counters, since
 * these depend on the final order. writeBatch() and baselineSql() take the finished batch and draw
 * nothing. The generator's random state, used PESELs and running indexes carry over from one batch
 * to the next.
 */
#include "ResultFileGenerator.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <QFile>
#include <QHash>
#include <stdexcept>

#include "PolishNames.h"
#include "ResultLines.h"
#include "db/Schema.h"
#include "results/Windows1250.h"

namespace benchgen {
namespace {

// Codes are separated by exactly one space. Repeating a code raises its odds in pick(): "A A B C"
// gives A half the time.
QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

// The rows are written with the program's own table definitions.
const QStringList& personFields() { return schema::person().fields; }
const QStringList& audimoFields() { return schema::audimo().fields; }
const QStringList& visimoFields() { return schema::visimo().fields; }
const QStringList& fonimoFields() { return schema::fonimo().fields; }

// A count that differs from the table definition stops the run. Only the count is checked: the
// values must be listed in the order of the fields, or they land in the wrong columns.
Row makeRow(const QStringList& fields, const QVariantList& values) {
  if (fields.size() != values.size()) throw std::logic_error("row with a wrong number of values");
  return Row{fields, values};
}

// `withSex` is false for vision and speech files, whose lines carry no sex code; the column then
// holds an empty text.
Row personRow(const QString& id, const PersonData& p, bool withSex) {
  return makeRow(personFields(), {id, p.imie, p.nazwisko, p.pesel, p.wojewodztwo, withSex ? p.plec : QString(),
                                  p.szkola, p.szkolaNr, p.kod, p.zamieszkanie, p.ocena, p.powtarza, 0, 0, 0});
}

// Decoding the bytes again shows whether each character survived. A lost one would make the file
// differ from the row expected for it, so the run stops instead.
QByteArray encode(const QString& line) {
  QByteArray bytes = windows1250::encode(line);
  if (windows1250::decode(bytes) != line) throw std::runtime_error("a character has no Windows-1250 form");
  return bytes + "\r\n";
}

// Integers and floats are written bare, all else as quoted text with quotes doubled: O'Neil
// becomes 'O''Neil'. An empty or null QString gives '', never NULL. Seventeen significant digits
// are enough to bring any double back unchanged.
QString sqlLiteral(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
      return QString::number(v.toInt());
    case QMetaType::Float:
      // The single-precision value widened exactly, as the import binds it.
      return QString::number(static_cast<double>(v.toFloat()), 'g', 17);
    default: {
      QString s = v.toString();
      s.replace(QLatin1Char('\''), QStringLiteral("''"));
      return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
  }
}

// `extraFields` and `extraValues` must have the same length and order, since they are appended to
// the two lists separately.
QString insertSql(const QString& table, const Row& row, const QStringList& extraFields = {},
                  const QVariantList& extraValues = {}) {
  QStringList values;
  for (const QVariant& v : row.values) values << sqlLiteral(v);
  for (const QVariant& v : extraValues) values << sqlLiteral(v);
  // The three-argument arg() replaces all markers in one pass, so a "%1" inside a value stays as
  // it is.
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
      .arg(table, (row.fields + extraFields).join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

}  // namespace

QString fileDateText(const QDateTime& modified) {
  return modified.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

ResultFileGenerator::ResultFileGenerator(quint32 seed, const QString& decimalSeparator)
    : random_(seed), decimalSeparator_(decimalSeparator) {}

// Every random draw passes through here, so an added, dropped or moved call changes all that
// follows for a given seed. bounded() excludes its upper limit, hence the + 1.
int ResultFileGenerator::number(int lowest, int highest) {
  return lowest + static_cast<int>(random_.bounded(highest - lowest + 1));
}

bool ResultFileGenerator::chance(int percent) { return number(1, 100) <= percent; }

// The reference points into `values`. With a temporary list, such as one from split(), it must be
// copied within the same statement.
const QString& ResultFileGenerator::pick(const QStringList& values) {
  return values.at(number(0, int(values.size()) - 1));
}

// Limits must stay within 0 to 9; a larger number would add two characters and break the fixed
// length.
QString ResultFileGenerator::digits(int count, int lowest, int highest) {
  QString out;
  for (int i = 0; i < count; ++i) out += QString::number(number(lowest, highest));
  return out;
}

// Fisher-Yates from the end: each position swaps with itself or an earlier one. Lists of zero or
// one element draw nothing.
template <typename T>
void ResultFileGenerator::shuffle(QList<T>& list) {
  for (qsizetype i = list.size() - 1; i > 0; --i) list.swapItemsAt(i, number(0, int(i)));
}

// Birth date, three random digits, a sex digit (odd for male) and a check digit. For a boy born
// 1995-03-07 with digits 123 and 5, 9503071235 has the weighted sum 115, so the check digit is 10
// - 5 = 5 and the PESEL 95030712355. The outer % 10 turns 10 into 0 when the sum is a multiple of
// ten. A number already used is drawn again, which keeps person identifiers unique.
QString ResultFileGenerator::makePesel(const QDate& birth, bool male) {
  static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  for (;;) {
    QString pesel = birth.toString(QStringLiteral("yyMMdd")) + digits(3);
    int sexDigit = number(0, 4) * 2;
    if (male) sexDigit += 1;
    pesel += QString::number(sexDigit);
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += pesel.at(i).digitValue() * weights[i];
    pesel += QString::number((10 - sum % 10) % 10);
    if (!usedPesels_.contains(pesel)) {
      usedPesels_.insert(pesel);
      return pesel;
    }
  }
}

PersonData ResultFileGenerator::makePerson() {
  PersonData p;
  const bool male = chance(50);
  p.plec = male ? QStringLiteral("M") : QStringLiteral("K");
  p.imie = pick(male ? boysNames() : girlsNames());
  if (chance(70)) {
    p.nazwisko = pick(commonSurnames());
  } else {
    const QString& masculine = pick(adjectiveSurnames());
    p.nazwisko = male ? masculine : feminineSurname(masculine);
  }
  // Days stop at 28 so that every month and year drawn gives a valid date. Years stay before 2000,
  // where a PESEL holds the plain month number.
  const QDate birth(number(1990, 1998), number(1, 12), number(1, 28));
  p.birthDay = birth.toString(QStringLiteral("dd"));
  p.birthMonth = birth.toString(QStringLiteral("MM"));
  p.birthYear = birth.toString(QStringLiteral("yy"));
  p.pesel = makePesel(birth, male);
  p.wojewodztwo = pick(split("B C D E F G K L N O P R S T W Z"));
  p.szkola = pick(split("P P P G G L T Z"));
  p.szkolaNr = number(1, 340);
  p.kod = QStringLiteral("%1-%2").arg(digits(2), digits(3));
  p.zamieszkanie = QString::number(number(0, 3));
  p.ocena = QString::number(number(1, 5));
  // Nine in ten get "N"; "T" and "P" share the rest evenly.
  p.powtarza = chance(90) ? QStringLiteral("N") : pick(split("T P"));
  return p;
}

Score ResultFileGenerator::makeScore() {
  // Percentages in quarter steps: exact in single precision, so the stored
  // value is known to the bit.
  const int quarters = number(200, 400);
  // 200 to 400 quarters are scores from 50 to 100.
  Score s;
  s.value = static_cast<float>(quarters) / 4.0F;
  s.text = QString::number(quarters / 4);
  static const char* fractions[] = {"", "25", "5", "75"};
  // 250 quarters are 62.5: the whole part is "62" and remainder 2 selects "5", giving "62,5" with
  // a comma as separator. Whole scores get no separator.
  if (quarters % 4 != 0) s.text += decimalSeparator_ + QLatin1String(fractions[quarters % 4]);
  return s;
}

// The draw runs from 1 September 2004 to 23 June 2005. Saturdays and Sundays move on to Monday,
// which therefore comes up about three times as often as other days.
QDateTime ResultFileGenerator::makeExaminationTime() {
  // A school day of the 2004/2005 school year, at noon so that no time zone
  // shift moves it to another date.
  QDate day = QDate(2004, 9, 1).addDays(number(0, 295));
  while (day.dayOfWeek() > 5) day = day.addDays(1);
  return QDateTime(day, QTime(12, 0));
}

ResultFile ResultFileGenerator::makeHearing(const PersonData& person) {
  HearingData r;
  r.pid = nextPid_++;
  r.sid = QString::number(number(1, 12));
  for (int i = 0; i < 6; ++i) r.pyt << pick(split("A A B C"));
  // A key goes into `entryOrder` only together with its value; hearingLine() reads the optionals
  // named there without testing them.
  if (chance(90)) {
    r.tonalL = QString::number(number(0, 3));
    r.tonalR = QString::number(number(0, 3));
    r.entryOrder << QStringLiteral("TestTonalny");
  }
  if (chance(85)) {
    r.testIlustr = makeScore();
    r.entryOrder << QStringLiteral("TestIlustr");
  }
  if (chance(85)) {
    r.testWord = makeScore();
    r.entryOrder << QStringLiteral("Test1word");
  }
  // "Uwagi" appears in the file but has no value in the row. It is added before the shuffle so
  // that it can land between real entries.
  if (chance(10)) r.entryOrder << QStringLiteral("Uwagi");
  if (chance(30)) shuffle(r.entryOrder);
  r.bid = digits(3, 0, 3);
  r.kalib = QString::number(number(0, 1));

  ResultFile f;
  f.table = QStringLiteral("audimo");
  f.personId = person.id();
  f.pid = r.pid;
  f.modified = makeExaminationTime();
  f.bytes = encode(hearingLine(person, r));
  // Stored in place of a score when the test is absent from the file.
  const float noScore = -1.0F;
  // The 0 after the person identifier is Nr, which makeBatch() fills in. The word score precedes
  // the picture score here, though the file normally has them the other way round. The three
  // characters of `bid` go to separate columns: "203" is stored as "2", "0" and "3".
  f.row = makeRow(audimoFields(),
                  QVariantList{f.personId, 0, r.pid, r.sid, r.tonalL.value_or(QString()), r.tonalR.value_or(QString()),
                               r.testWord ? r.testWord->value : noScore, r.testIlustr ? r.testIlustr->value : noScore,
                               r.bid.mid(0, 1), r.bid.mid(1, 1), r.bid.mid(2, 1), r.kalib} +
                      QVariantList(r.pyt.cbegin(), r.pyt.cend()) + QVariantList{fileDateText(f.modified)});
  return f;
}

ResultFile ResultFileGenerator::makeVision(const PersonData& person) {
  VisionData r;
  r.pid = nextPid_++;
  r.sid = QString::number(number(1, 12));
  for (int i = 0; i < 5; ++i) r.pyt << pick(split("A A B C"));
  // The sixth answer has only two codes, unlike the five before it.
  r.pyt << pick(split("A B B"));
  // A skipped entry leaves its member empty, and the row then stores an empty text.
  if (chance(90)) {
    r.kontrast = digits(8, 3, 9);
    r.entryOrder << QStringLiteral("Kontrast");
  }
  if (chance(90)) {
    // Always three digits starting with 0, for example "090".
    r.dalton = QStringLiteral("0") + pick(split("9 9 0 1 2 5 8")) + pick(split("0 0 0 1"));
    r.entryOrder << QStringLiteral("Dalton");
  }
  if (chance(90)) {
    r.anaglif = pick(split("7 7 7 5 3 0"));
    r.entryOrder << QStringLiteral("Anaglif");
  }
  if (chance(10)) r.entryOrder << QStringLiteral("Ostrosc");
  if (chance(30)) shuffle(r.entryOrder);

  ResultFile f;
  f.table = QStringLiteral("visimo");
  f.personId = person.id();
  f.pid = r.pid;
  f.modified = makeExaminationTime();
  f.bytes = encode(visionLine(person, r));
  f.row =
      makeRow(visimoFields(), QVariantList{f.personId, 0, r.pid, r.sid, r.kontrast, r.dalton, r.anaglif} +
                                  QVariantList(r.pyt.cbegin(), r.pyt.cend()) + QVariantList{fileDateText(f.modified)});
  return f;
}

ResultFile ResultFileGenerator::makeSpeech(const PersonData& person) {
  SpeechData r;
  r.pid = nextPid_++;
  r.sid = QString::number(number(1, 12));
  // Answers 6 and 10 are 0 or 1, the others 0 to 2.
  for (int i = 1; i <= 10; ++i) r.pyt << ((i == 6 || i == 10) ? digits(1, 0, 1) : digits(1, 0, 2));
  const bool longForm = chance(40);
  // The length of "W" decides which parts follow. A long "01201210" gives SF 0, MO 1, AR 2, G1 0,
  // G2 1, G3 2, PM 1 and PA 0; a short "01201" gives the same first three, then SL 0 and GR 1.
  r.wyniki = digits(longForm ? 8 : 5, 0, 2);
  // The parts' own entries agree with the assessments of "W".
  r.sf = r.wyniki.mid(0, 1);
  r.mo = r.wyniki.mid(1, 1);
  r.ar = r.wyniki.mid(2, 1);
  r.entryOrder << QStringLiteral("W") << QStringLiteral("SF") << QStringLiteral("MO") << QStringLiteral("AR");
  if (longForm) {
    r.g1X = r.wyniki.mid(3, 1);
    // The second values of G1 and PA have no digit in "W" and are drawn on their own.
    r.g1Y = digits(1, 0, 2);
    r.g2 = r.wyniki.mid(4, 1);
    r.g3 = r.wyniki.mid(5, 1);
    r.pm = r.wyniki.mid(6, 1);
    r.paX = r.wyniki.mid(7, 1);
    r.paY = digits(1, 0, 2);
    r.entryOrder << QStringLiteral("G1") << QStringLiteral("G2") << QStringLiteral("G3") << QStringLiteral("PM")
                 << QStringLiteral("PA");
  } else {
    r.sl = r.wyniki.mid(3, 1);
    r.gr = r.wyniki.mid(4, 1);
    r.entryOrder << QStringLiteral("SL") << QStringLiteral("GR");
  }
  if (chance(10)) r.entryOrder << QStringLiteral("Czas");
  if (chance(30)) shuffle(r.entryOrder);

  ResultFile f;
  f.table = QStringLiteral("fonimo");
  f.personId = person.id();
  f.pid = r.pid;
  f.modified = makeExaminationTime();
  f.bytes = encode(speechLine(person, r));
  f.row =
      makeRow(fonimoFields(), QVariantList{f.personId, 0, r.pid, r.sid, r.wyniki, r.ar, r.sf, r.mo, r.paX, r.paY, r.g1X,
                                           r.g1Y, r.g2, r.g3, r.pm, r.gr, r.sl} +
                                  QVariantList(r.pyt.cbegin(), r.pyt.cend()) + QVariantList{fileDateText(f.modified)});
  return f;
}

// Persons are created until the files suffice; their rows can be made only once the file order is
// fixed.
Batch ResultFileGenerator::makeBatch(int fileCount) {
  Batch batch;
  QHash<QString, PersonData> personData;
  QStringList personOrder;
  QList<ResultFile> files;
  while (files.size() < fileCount) {
    const PersonData p = makePerson();
    personData.insert(p.id(), p);
    personOrder << p.id();
    // The last person gets no more results than are still missing: with 9 of 10 files made, one.
    const int results = std::min(number(1, 3), fileCount - int(files.size()));
    for (int i = 0; i < results; ++i) {
      // Shares are 40 percent hearing, 35 percent vision and 25 percent speech.
      const int system = number(1, 100);
      files << (system <= 40 ? makeHearing(p) : system <= 75 ? makeVision(p) : makeSpeech(p));
    }
  }
  // Must come before the naming and numbering below, which follow the list order.
  shuffle(files);

  // Number the results and fill the person rows as an import in name order does.
  QHash<QString, Row> personRows;
  for (ResultFile& f : files) {
    f.fileName = QStringLiteral("wynik%1.txt").arg(nextFileIndex_++, 6, 10, QLatin1Char('0'));
    // The person row is made from the first file only, so a later hearing file does not add the
    // sex code.
    auto it = personRows.find(f.personId);
    if (it == personRows.end())
      it = personRows.insert(f.personId,
                             personRow(f.personId, personData.value(f.personId), f.table == QLatin1String("audimo")));
    const QString counter = f.table == QLatin1String("audimo")   ? QStringLiteral("S")
                            : f.table == QLatin1String("visimo") ? QStringLiteral("W")
                                                                 : QStringLiteral("M");
    // Each system counts separately: hearing, vision, hearing for one person get Nr 1, 1 and 2,
    // leaving S at 2 and W at 1.
    const int nr = it->value(counter).toInt() + 1;
    it->set(counter, nr);
    f.row.set(QStringLiteral("Nr"), nr);
  }
  // Each person has at least one file, so the row lookup finds an entry. Persons keep their order
  // of creation, not that of the files.
  for (const QString& id : personOrder) batch.persons << Person{id, personData.value(id), personRows.value(id)};
  batch.files = files;
  return batch;
}

bool writeBatch(const Batch& batch, const QString& dir, QString* error) {
  for (const ResultFile& f : batch.files) {
    QFile file(dir + QLatin1Char('/') + f.fileName);
    // NewOnly refuses to overwrite a file. flush() must precede setFileTime(), or buffered bytes
    // written later would reset the modification time.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(f.bytes) == f.bytes.size() &&
                    file.flush() && file.setFileTime(f.modified, QFileDevice::FileModificationTime);
    if (!ok) {
      if (error != nullptr) *error = file.fileName() + QStringLiteral(": ") + file.errorString();
      return false;
    }
  }
  return true;
}

QByteArray baselineSql(const Batch& batch, const QString& dir) {
  QString sql;
  // The same durability as the import: every commit reaches the disk.
  sql += QStringLiteral("PRAGMA synchronous=FULL;\nBEGIN IMMEDIATE;\n");
  for (const Person& p : batch.persons) {
    // The hidden case-folded copies the program keeps for searching.
    QVariantList folded;
    QStringList foldFields;
    // The hash has no fixed order, so column order may vary between runs; names and values are
    // appended in the same step and stay paired.
    const QHash<QString, QString>& foldColumns = schema::person().foldColumns;
    for (auto it = foldColumns.cbegin(); it != foldColumns.cend(); ++it) {
      foldFields << it.value();
      folded << schema::fold(p.row.value(it.key()).toString());
    }
    sql += insertSql(QStringLiteral("person"), p.row, foldFields, folded);
  }
  for (const ResultFile& f : batch.files) sql += insertSql(f.table, f.row);
  // The journal row the import writes with each result.
  const QString folder = QDir::toNativeSeparators(QFileInfo(dir).absoluteFilePath());
  const QString host = QSysInfo::machineHostName();
  for (const ResultFile& f : batch.files) {
    // encode() ends each line with "\r\n", so the first '\r' marks the end of the text kept in
    // "Linia".
    qsizetype end = f.bytes.indexOf('\r');
    if (end < 0) end = f.bytes.indexOf('\n');
    // Size and hash cover the whole file including its line end. The import time and host name
    // come from the current run, so scripts for one seed differ there.
    Row j{{QStringLiteral("Plik"), QStringLiteral("Folder"), QStringLiteral("Rozmiar"), QStringLiteral("Zmieniony"),
           QStringLiteral("SHA256"), QStringLiteral("System"), QStringLiteral("Id"), QStringLiteral("Nr"),
           QStringLiteral("Zaimportowano"), QStringLiteral("Komputer"), QStringLiteral("Linia"),
           QStringLiteral("Pomylka"), QStringLiteral("Usuniety")},
          {f.fileName, folder, int(f.bytes.size()), f.modified.toUTC().toString(Qt::ISODateWithMs),
           QString::fromLatin1(QCryptographicHash::hash(f.bytes, QCryptographicHash::Sha256).toHex()), f.table,
           f.personId, f.row.value(QStringLiteral("Nr")), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
           host, windows1250::decode(f.bytes.left(end)), QString(), 0}};
    sql += insertSql(QStringLiteral("journal"), j);
  }
  sql += QStringLiteral("COMMIT;\n");
  return sql.toUtf8();
}

}  // namespace benchgen
