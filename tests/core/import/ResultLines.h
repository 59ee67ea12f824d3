#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include "support/TestEnvironment.h"

// Small well-formed result lines of the three systems, and result files
// written as the screening programs write them (Windows-1250, CR LF).
namespace lines {

inline QString hearing(const QString& imie, const QString& nazwisko, const QString& pesel, int pid = 104) {
  return QStringLiteral(
             "KS_%1_3_W_%2_%3_11_22_33_K_%4_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_R_2_;_Test1word_100_;_"
             "BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_")
      .arg(pid)
      .arg(imie, nazwisko, pesel);
}

inline QString vision(const QString& imie, const QString& nazwisko, const QString& pesel, int pid = 105) {
  return QStringLiteral("KW_%1_3_%2_W_%3_%4_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_")
      .arg(pid)
      .arg(pesel, imie, nazwisko);
}

inline QString speech(const QString& imie, const QString& nazwisko, const QString& pesel, int pid = 106) {
  return QStringLiteral(
             "KM_%1_3_%2_W_%3_%4_2_;_KID_P_4_N_0_1_2_0_1_1_0_1_2_1_12_00-950_;_W_112_;_SF_1_;_MO_1_;_AR_2_;_"
             "SL_1_;_")
      .arg(pid)
      .arg(pesel, imie, nazwisko);
}

// Windows-1250 bytes of a text made of ASCII and Polish letters.
inline QByteArray cp1250(const QString& text) {
  static const char16_t polish[] = u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
  static const unsigned char codes[] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
                                        0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};
  QByteArray out;
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      out += static_cast<char>(c.unicode());
      continue;
    }
    char byte = '?';
    for (int i = 0; i < 18; ++i)
      if (polish[i] == c.unicode()) byte = static_cast<char>(codes[i]);
    out += byte;
  }
  return out;
}

// Writes `line` as the first line of a result file at `path`, last modified on `date`.
inline void writeResultFile(const QString& path, const QString& line, QDate date = QDate(2005, 3, 7)) {
  TestEnvironment::writeFile(path, cp1250(line) + "\r\n");
  QFile f(path);
  if (f.open(QIODevice::ReadWrite)) f.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime);
}

// `count` hearing result files of different children in `folder`, named
// wynik00.txt, wynik01.txt, ...; answers their paths in that order.
inline QStringList writeHearingFiles(const QString& folder, int count) {
  QStringList paths;
  for (int n = 0; n < count; ++n) {
    paths << folder + QStringLiteral("/wynik%1.txt").arg(n, 2, 10, QLatin1Char('0'));
    writeResultFile(paths.last(),
                    hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QString::number(85010100000LL + n)));
  }
  return paths;
}

}  // namespace lines
