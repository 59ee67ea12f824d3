#pragma once

// What must hold for any result line, whatever its bytes: checked after each
// parse, and a breach aborts the run like a crash so libFuzzer records it.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "results/Parsers.h"
#include "results/RecordFields.h"

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

namespace fuzz {

// Every field as text; floats by their bits, so equal means identical.
template <class Record>
QStringList describe(const Record& record) {
  QStringList fields;
  forEachField(record, [&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    QString text = QLatin1String(name) + u'=';
    if constexpr (std::is_same_v<T, QString>) {
      text += value;
    } else if constexpr (std::is_same_v<T, float>) {
      text += QString::number(std::bit_cast<quint32>(value), 16);
    } else {
      text += QString::number(value);
    }
    fields.append(text);
  });
  return fields;
}

inline bool isCharacter(const QString* field) { return field->size() == 1 && field->at(0) != u'_'; }

inline bool isToken(const QString& field) { return !field.isEmpty() && !field.contains(u'_'); }

// Fields no parser may write.
template <class Result>
void checkUntouched(const TPerson& person, const Result& result) {
  FUZZ_CHECK(person.Id.isEmpty() && person.S == 0 && person.M == 0 && person.W == 0);
  FUZZ_CHECK(result.Nr == 0 && result.DataBad.isEmpty());
}

// A well-formed line stays well formed, with the same fields, when text is
// added at its end: after the postal code of a hearing line nothing is read,
// and a vision or speech line takes an unknown key as passed over.
template <class Result, class Parse>
void checkAppendKeepsResult(Parse parse, const QString& line, const TPerson& person, const Result& result) {
  TPerson person2;
  Result result2;
  FUZZ_CHECK(parse(person2, result2, line + QStringLiteral("Zz_")));
  FUZZ_CHECK(describe(person2) == describe(person) && describe(result2) == describe(result));
}

inline void checkAudimo(const QString& line, const QLocale& locale) {
  const auto parse = [&](TPerson& p, TAudimo& r, const QString& l) { return ParseAudimoLine(p, r, l, locale); };
  TPerson p;
  TAudimo r;
  const bool ok = parse(p, r, line);
  checkUntouched(p, r);
  if (!ok) return;
  for (const QString* f : {&p.Wojewodztwo, &p.Plec, &p.Szkola, &p.Zamieszkanie, &p.Ocena, &p.Powtarza, &r.Pyt1, &r.Pyt2,
                           &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6, &r.BID_X, &r.BID_Y, &r.BID_Z, &r.Kalib})
    FUZZ_CHECK(isCharacter(f));
  FUZZ_CHECK(r.TonalL.size() <= 1 && r.TonalR.size() == r.TonalL.size());
  FUZZ_CHECK(p.PESEL.size() >= 6 && !p.PESEL.contains(u'_'));
  FUZZ_CHECK(isToken(r.SID) && isToken(p.Imie) && isToken(p.Nazwisko) && isToken(p.Kod));
  FUZZ_CHECK(std::isfinite(r.TestWord) && std::isfinite(r.TestIlustr));
  checkAppendKeepsResult(parse, line, p, r);
}

// The person block shared by vision and speech lines.
template <class Result>
void checkPersonBlock(const TPerson& p, const Result& r) {
  FUZZ_CHECK(p.Plec.isEmpty());
  for (const QString* f : {&p.Wojewodztwo, &p.Zamieszkanie, &p.Szkola, &p.Ocena, &p.Powtarza})
    FUZZ_CHECK(isCharacter(f));
  FUZZ_CHECK(isToken(r.SID) && isToken(p.PESEL) && isToken(p.Imie) && isToken(p.Nazwisko) && isToken(p.Kod));
}

inline void checkVisimo(const QString& line) {
  TPerson p;
  TVisimo r;
  const bool ok = ParseVisimoLine(p, r, line);
  checkUntouched(p, r);
  if (!ok) return;
  checkPersonBlock(p, r);
  for (const QString* f : {&r.Pyt1, &r.Pyt2, &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6}) FUZZ_CHECK(isCharacter(f));
  FUZZ_CHECK(r.Anaglif.isEmpty() || isCharacter(&r.Anaglif));
  FUZZ_CHECK(!r.Kontrast.contains(u'_') && !r.Dalton.contains(u'_'));
  checkAppendKeepsResult(ParseVisimoLine, line, p, r);
}

inline void checkFonimo(const QString& line) {
  TPerson p;
  TFonimo r;
  const bool ok = ParseFonimoLine(p, r, line);
  checkUntouched(p, r);
  if (!ok) return;
  checkPersonBlock(p, r);
  for (const QString* f : {&r.Pyt1, &r.Pyt2, &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6, &r.Pyt7, &r.Pyt8, &r.Pyt9, &r.Pyt10})
    FUZZ_CHECK(isCharacter(f));
  FUZZ_CHECK(r.PA_X.isEmpty() == r.PA_Y.isEmpty() && r.G1_X.isEmpty() == r.G1_Y.isEmpty());
  for (const QString* f :
       {&r.Wyniki, &r.AR, &r.SF, &r.MO, &r.PA_X, &r.PA_Y, &r.G1_X, &r.G1_Y, &r.G2, &r.G3, &r.PM, &r.GR, &r.SL})
    FUZZ_CHECK(!f->contains(u'_'));
  checkAppendKeepsResult(ParseFonimoLine, line, p, r);
}

// Every parser over the line, whatever its format code: the parsers never
// look at the code, so each format's rules meet every input. Hearing lines
// are read under both decimal separators.
inline void checkAllParsers(const QString& line) {
  static const QLocale polish(QLocale::Polish, QLocale::Poland);
  checkAudimo(line, polish);
  checkAudimo(line, QLocale::c());
  checkVisimo(line);
  checkFonimo(line);
}

}  // namespace fuzz
