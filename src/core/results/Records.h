#pragma once

#include <QString>
#include <cstdint>

#include "results/RecordField.h"

// Plain records of one examined person and one result of each screening
// system. Each record's field table, right after it, lists its fields in the
// order of the result files, with the place each takes among its table's
// columns and the caption its column shows: adding a field is a member and a
// line there (and, for a stored field, a schema step that adds its column).
// A result's survey answers are its fields "Pyt1" to "PytN", one after the
// other (AnswerFields.h): the parsers, the judge and the report pages take
// them from the table.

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

inline constexpr RecordField<TPerson> kPersonFields[] = {
    {"Id", &TPerson::Id, 0, false, u8"Identyfikator"},
    {"Imie", &TPerson::Imie, 1, true, u8"Imię"},
    {"Nazwisko", &TPerson::Nazwisko, 2},
    {"PESEL", &TPerson::PESEL, 3},
    {"Wojewodztwo", &TPerson::Wojewodztwo, 4, true, u8"Województwo"},
    {"Plec", &TPerson::Plec, 5, true, u8"Płeć"},
    {"Szkola", &TPerson::Szkola, 6, true, u8"Szkoła"},
    {"SzkolaNr", &TPerson::SzkolaNr, 7, true, u8"Numer szkoły"},
    {"Kod", &TPerson::Kod, 8},
    {"Zamieszkanie", &TPerson::Zamieszkanie, 9},
    {"Ocena", &TPerson::Ocena, 10},
    {"Powtarza", &TPerson::Powtarza, 11},
    {"S", &TPerson::S, 12, true, u8"Licznik wyników słuchu"},
    {"M", &TPerson::M, 13, true, u8"Licznik wyników mowy"},
    {"W", &TPerson::W, 14, true, u8"Licznik wyników wzroku"},
};

// Result tables begin with the person's Id (column 0), which no result
// record holds; `Nr` is set only when a stored result is read back.

struct TAudimo {
  std::int32_t PID = -1;
  std::int32_t Nr = 0;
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

inline constexpr RecordField<TAudimo> kAudimoFields[] = {
    {"PID", &TAudimo::PID, 2, false},
    {"Nr", &TAudimo::Nr, 1},
    {"SID", &TAudimo::SID, 3},
    {"Pyt1", &TAudimo::Pyt1, 12},
    {"Pyt2", &TAudimo::Pyt2, 13},
    {"Pyt3", &TAudimo::Pyt3, 14},
    {"Pyt4", &TAudimo::Pyt4, 15},
    {"Pyt5", &TAudimo::Pyt5, 16},
    {"Pyt6", &TAudimo::Pyt6, 17},
    {"TonalL", &TAudimo::TonalL, 4},
    {"TonalR", &TAudimo::TonalR, 5},
    {"TestWord", &TAudimo::TestWord, 6},
    {"TestIlustr", &TAudimo::TestIlustr, 7},
    {"BID_X", &TAudimo::BID_X, 8},
    {"BID_Y", &TAudimo::BID_Y, 9},
    {"BID_Z", &TAudimo::BID_Z, 10},
    {"Kalib", &TAudimo::Kalib, 11},
    {"DataBad", &TAudimo::DataBad, 18, true, u8"Data badania"},
};

struct TVisimo {
  std::int32_t Nr = 0;
  std::int32_t PID = -1;
  QString SID;
  QString Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6;
  QString Kontrast;
  QString Dalton;
  QString Anaglif;
  QString DataBad;
};

inline constexpr RecordField<TVisimo> kVisimoFields[] = {
    {"Nr", &TVisimo::Nr, 1},
    {"PID", &TVisimo::PID, 2, false},
    {"SID", &TVisimo::SID, 3},
    {"Pyt1", &TVisimo::Pyt1, 7},
    {"Pyt2", &TVisimo::Pyt2, 8},
    {"Pyt3", &TVisimo::Pyt3, 9},
    {"Pyt4", &TVisimo::Pyt4, 10},
    {"Pyt5", &TVisimo::Pyt5, 11},
    {"Pyt6", &TVisimo::Pyt6, 12},
    {"Kontrast", &TVisimo::Kontrast, 4},
    {"Dalton", &TVisimo::Dalton, 5},
    {"Anaglif", &TVisimo::Anaglif, 6},
    {"DataBad", &TVisimo::DataBad, 13, true, u8"Data badania"},
};

struct TFonimo {
  std::int32_t PID = -1;
  std::int32_t Nr = 0;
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

inline constexpr RecordField<TFonimo> kFonimoFields[] = {
    {"PID", &TFonimo::PID, 2, false},
    {"Nr", &TFonimo::Nr, 1},
    {"SID", &TFonimo::SID, 3},
    {"Pyt1", &TFonimo::Pyt1, 17},
    {"Pyt2", &TFonimo::Pyt2, 18},
    {"Pyt3", &TFonimo::Pyt3, 19},
    {"Pyt4", &TFonimo::Pyt4, 20},
    {"Pyt5", &TFonimo::Pyt5, 21},
    {"Pyt6", &TFonimo::Pyt6, 22},
    {"Pyt7", &TFonimo::Pyt7, 23},
    {"Pyt8", &TFonimo::Pyt8, 24},
    {"Pyt9", &TFonimo::Pyt9, 25},
    {"Pyt10", &TFonimo::Pyt10, 26},
    {"AR", &TFonimo::AR, 5, false},
    {"SF", &TFonimo::SF, 6, false},
    {"MO", &TFonimo::MO, 7, false},
    {"PA_X", &TFonimo::PA_X, 8, false},
    {"PA_Y", &TFonimo::PA_Y, 9, false},
    {"G1_X", &TFonimo::G1_X, 10, false},
    {"G1_Y", &TFonimo::G1_Y, 11, false},
    {"G2", &TFonimo::G2, 12, false},
    {"G3", &TFonimo::G3, 13, false},
    {"PM", &TFonimo::PM, 14, false},
    {"GR", &TFonimo::GR, 15, false},
    {"SL", &TFonimo::SL, 16, false},
    {"Wyniki", &TFonimo::Wyniki, 4},
    {"DataBad", &TFonimo::DataBad, 27, true, u8"Data badania"},
};

// The field table of a record type.
template <class Record>
constexpr std::span<const RecordField<Record>> recordFields();
template <>
constexpr std::span<const RecordField<TPerson>> recordFields<TPerson>() {
  return kPersonFields;
}
template <>
constexpr std::span<const RecordField<TAudimo>> recordFields<TAudimo>() {
  return kAudimoFields;
}
template <>
constexpr std::span<const RecordField<TVisimo>> recordFields<TVisimo>() {
  return kVisimoFields;
}
template <>
constexpr std::span<const RecordField<TFonimo>> recordFields<TFonimo>() {
  return kFonimoFields;
}
