/*
 * Turns a person and a result into the single text line of a hearing, vision or speech file.
 * Values are separated by "_" and groups closed by ";_". Vision and speech lines share a person
 * block and an entry format, while the hearing line has its own layout. Entries appear in the
 * sequence given by `entryOrder`. Nothing is escaped, so no value may contain a separator;
 * encoding and the line end are left to the caller.
 */
#include "ResultLines.h"

namespace benchgen {
namespace {

const QString kSep = QStringLiteral("_");
// Follows a bare value. After fields(), which already ends in "_", only ";_" is added.
const QString kSectionEnd = QStringLiteral("_;_");

// Fields joined by single separators, the last one ended by a separator too.
QString fields(const QStringList& values) { return values.join(kSep) + kSep; }

// The person block shared by vision and speech lines, up to and including the
// ";_" after the postal code.
QString personBlock(const QString& code, int pid, const QString& sid, const PersonData& p, const QStringList& pyt) {
  // A vision line may begin "KW_17_3_95030712355_B_Jan_Nowak_2_;_KID_P_4_N_", with the answers
  // next.
  QString line = code + kSep;
  line += fields({QString::number(pid), sid, p.pesel});
  line += p.wojewodztwo + kSep + p.imie + kSep + p.nazwisko + kSep + p.zamieszkanie + kSectionEnd;
  line += fields({QStringLiteral("KID"), p.szkola, p.ocena, p.powtarza});
  line += fields(pyt);
  line += fields({QString::number(p.szkolaNr), p.kod});
  return line + QStringLiteral(";_");
}

// An entry of the vision and speech lines: key, values, closed by ";_".
QString entry(const QString& key, const QStringList& values) {
  // entry("PA", {"0", "2"}) gives "PA_0_2_;_".
  return fields(QStringList{key} + values) + QStringLiteral(";_");
}

}  // namespace

// Only this line carries sex and birth date, and it puts school number and postal code at the very
// end.
QString hearingLine(const PersonData& p, const HearingData& r) {
  QString line = QStringLiteral("KS") + kSep;
  line += fields({QString::number(r.pid), r.sid, p.wojewodztwo, p.imie, p.nazwisko, p.birthDay, p.birthMonth,
                  p.birthYear, p.plec, p.pesel, p.szkola, p.zamieszkanie, p.ocena, p.powtarza});
  line += r.pyt.join(kSep) + kSectionEnd;
  for (const QString& key : r.entryOrder) {
    if (key == QLatin1String("TestTonalny")) {
      // Gives "TestTonalny_L_1_R_0_;_" for 1 and 0. value() throws if the key is listed without
      // its results.
      line += key + QStringLiteral("_L_") + r.tonalL.value() + QStringLiteral("_R_") + r.tonalR.value() + kSectionEnd;
    } else if (key == QLatin1String("TestIlustr")) {
      line += key + kSep + r.testIlustr->text + kSectionEnd;
    } else if (key == QLatin1String("Test1word")) {
      line += key + kSep + r.testWord->text + kSectionEnd;
    } else {
      // The empty value leaves two separators in a row: "Uwagi__;_".
      line += key + kSep + kSectionEnd;  // an entry the import passes over has no value
    }
  }
  // Written for every result, whatever `entryOrder` holds.
  line += QStringLiteral("BID_") + r.bid + kSectionEnd + QStringLiteral("Kalib_") + r.kalib + kSectionEnd;
  line += fields({QStringLiteral("NrSzkoly"), QString::number(p.szkolaNr), QStringLiteral("Kod"), p.kod});
  return line;
}

QString visionLine(const PersonData& p, const VisionData& r) {
  QString line = personBlock(QStringLiteral("KW"), r.pid, r.sid, p, r.pyt);
  // "Anaglif" is joined by hand but gives the same text as entry() would.
  for (const QString& key : r.entryOrder) {
    if (key == QLatin1String("Kontrast"))
      line += entry(key, {r.kontrast});
    else if (key == QLatin1String("Dalton"))
      line += entry(key, {r.dalton});
    else if (key == QLatin1String("Anaglif"))
      line += key + kSep + r.anaglif + kSectionEnd;
    else
      line += entry(key, {QStringLiteral("7")});  // passed over token by token
  }
  return line;
}

QString speechLine(const PersonData& p, const SpeechData& r) {
  QString line = personBlock(QStringLiteral("KM"), r.pid, r.sid, p, r.pyt);
  // PA and G1 carry two values, the other parts one. A key not listed here, even a misspelt one,
  // falls through to the last branch and is written with the fixed value 12.
  for (const QString& key : r.entryOrder) {
    if (key == QLatin1String("W"))
      line += entry(key, {r.wyniki});
    else if (key == QLatin1String("AR"))
      line += entry(key, {r.ar});
    else if (key == QLatin1String("SF"))
      line += entry(key, {r.sf});
    else if (key == QLatin1String("MO"))
      line += entry(key, {r.mo});
    else if (key == QLatin1String("PA"))
      line += entry(key, {r.paX, r.paY});
    else if (key == QLatin1String("G1"))
      line += entry(key, {r.g1X, r.g1Y});
    else if (key == QLatin1String("G2"))
      line += entry(key, {r.g2});
    else if (key == QLatin1String("G3"))
      line += entry(key, {r.g3});
    else if (key == QLatin1String("PM"))
      line += entry(key, {r.pm});
    else if (key == QLatin1String("GR"))
      line += entry(key, {r.gr});
    else if (key == QLatin1String("SL"))
      line += entry(key, {r.sl});
    else
      line += entry(key, {QStringLiteral("12")});  // passed over token by token
  }
  return line;
}

}  // namespace benchgen
