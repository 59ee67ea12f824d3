#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The values one synthetic result file carries, before they are written as a
// result line. Texts are what the file holds; numbers keep the exact value the
// import must store.
namespace benchgen {

struct PersonData {
  QString imie;
  QString nazwisko;
  QString pesel;  // always 11 digits, so every system gives the same person identifier
  QString wojewodztwo;
  QString plec;  // "K" or "M"; written only in hearing files
  QString szkola;
  int szkolaNr = 0;
  QString kod;
  QString zamieszkanie;
  QString ocena;
  QString powtarza;
  // Day, month and year of birth: three fields of the hearing line that are read and dropped.
  QString birthDay;
  QString birthMonth;
  QString birthYear;

  // First letter of the first name and of the surname, then the PESEL.
  QString id() const { return imie.left(1) + nazwisko.left(1) + pesel; }
};

// A word test score as written in the file and as it must be stored.
struct Score {
  float value = -1.0F;
  QString text;
};

struct HearingData {
  int pid = 0;
  QString sid;
  QStringList pyt;                        // 6 answers
  std::optional<QString> tonalL, tonalR;  // both or none
  std::optional<Score> testWord;
  std::optional<Score> testIlustr;
  QString bid;  // 3 characters
  QString kalib;
  // Entry keys in the order they are written: "TestTonalny", "TestIlustr",
  // "Test1word", and keys the import passes over ("Uwagi").
  QStringList entryOrder;
};

struct VisionData {
  int pid = 0;
  QString sid;
  QStringList pyt;                    // 6 answers
  QString kontrast, dalton, anaglif;  // empty: entry left out
  // "Kontrast", "Dalton", "Anaglif" and keys the import passes over ("Ostrosc").
  QStringList entryOrder;
};

struct SpeechData {
  int pid = 0;
  QString sid;
  QStringList pyt;                                                     // 10 answers
  QString wyniki, ar, sf, mo, paX, paY, g1X, g1Y, g2, g3, pm, gr, sl;  // empty: entry left out
  // "W", "AR", "SF", "MO", "PA", "G1", "G2", "G3", "PM", "GR", "SL", and
  // keys the import passes over ("Czas").
  QStringList entryOrder;
};

}  // namespace benchgen
