#pragma once

#include <QString>
#include <cstdint>

// Plain records of one examined person and one result of each screening
// system. Fields keep the names and order of the result files and tables.

struct TPerson {
  QString Id;
  QString Imie;
  QString Nazwisko;
  QString PESEL;
  QString Wojewodztwo;
  QString Plec;
  QString Szkola;
  std::int32_t SzkolaNr = 0;
  QString Kod;
  QString Zamieszkanie;
  QString Ocena;
  QString Powtarza;
  std::int32_t S = 0;
  std::int32_t M = 0;
  std::int32_t W = 0;
};

struct TAudimo {
  std::int32_t PID = -1;
  std::int32_t Nr = 0;  // set only when a stored result is read back
  QString SID;
  QString Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6;
  QString TonalL;
  QString TonalR;
  float TestWord = -1.0F;
  float TestIlustr = -1.0F;
  QString BID_X;
  QString BID_Y;
  QString BID_Z;
  QString Kalib;
  QString DataBad;
};

struct TVisimo {
  std::int32_t Nr = 0;  // set only when a stored result is read back
  std::int32_t PID = -1;
  QString SID;
  QString Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6;
  QString Kontrast;
  QString Dalton;
  QString Anaglif;
  QString DataBad;
};

struct TFonimo {
  std::int32_t PID = -1;
  std::int32_t Nr = 0;  // set only when a stored result is read back
  QString SID;
  QString Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, Pyt7, Pyt8, Pyt9, Pyt10;
  QString AR;
  QString SF;
  QString MO;
  QString PA_X;
  QString PA_Y;
  QString G1_X;
  QString G1_Y;
  QString G2;
  QString G3;
  QString PM;
  QString GR;
  QString SL;
  QString Wyniki;
  QString DataBad;
};
