#include "db/StoredRecords.h"

#include <type_traits>
#include <utility>

#include "db/Schema.h"

namespace stored {

namespace {

QString textOf(const QVariant& v) {
  if (v.isNull()) return QString::fromLatin1("");
  return v.toString();
}

void setPersonFieldImpl(TPerson& p, const QString& field, const QVariant& v) {
  static const std::pair<const char*, QString TPerson::*> texts[] = {{"Id", &TPerson::Id},
                                                                     {"Imie", &TPerson::Imie},
                                                                     {"Nazwisko", &TPerson::Nazwisko},
                                                                     {"PESEL", &TPerson::PESEL},
                                                                     {"Wojewodztwo", &TPerson::Wojewodztwo},
                                                                     {"Plec", &TPerson::Plec},
                                                                     {"Szkola", &TPerson::Szkola},
                                                                     {"Kod", &TPerson::Kod},
                                                                     {"Zamieszkanie", &TPerson::Zamieszkanie},
                                                                     {"Ocena", &TPerson::Ocena},
                                                                     {"Powtarza", &TPerson::Powtarza}};
  static const std::pair<const char*, std::int32_t TPerson::*> numbers[] = {
      {"SzkolaNr", &TPerson::SzkolaNr}, {"S", &TPerson::S}, {"M", &TPerson::M}, {"W", &TPerson::W}};
  for (const auto& [name, member] : texts)
    if (field == QLatin1String(name)) p.*member = textOf(v);
  for (const auto& [name, member] : numbers)
    if (field == QLatin1String(name)) p.*member = v.toInt();
}

template <typename Result>
void setResultFieldImpl(Result& r, const QString& field, const QVariant& v, const TableDef& def) {
  if (field == QLatin1String("Id")) return;
  if (field == QLatin1String("Nr")) {
    r.Nr = v.toInt();
    return;
  }
  if (field == QLatin1String("PID")) {
    r.PID = v.toInt();
    return;
  }
  if (def.typeOf(field) == FieldType::Float) {
    // The hearing record's word test scores: a missing score reads as a test not done.
    float value = v.isNull() || textOf(v).isEmpty() ? -1.0F : static_cast<float>(v.toDouble());
    if constexpr (std::is_same_v<Result, TAudimo>) {
      if (field == QLatin1String("TestWord")) r.TestWord = value;
      if (field == QLatin1String("TestIlustr")) r.TestIlustr = value;
    }
    return;
  }
  const QString text = textOf(v);
  if constexpr (std::is_same_v<Result, TAudimo>) {
    static const std::pair<const char*, QString TAudimo::*> fields[] = {
        {"SID", &TAudimo::SID},     {"Pyt1", &TAudimo::Pyt1},      {"Pyt2", &TAudimo::Pyt2},
        {"Pyt3", &TAudimo::Pyt3},   {"Pyt4", &TAudimo::Pyt4},      {"Pyt5", &TAudimo::Pyt5},
        {"Pyt6", &TAudimo::Pyt6},   {"TonalL", &TAudimo::TonalL},  {"TonalR", &TAudimo::TonalR},
        {"BID_X", &TAudimo::BID_X}, {"BID_Y", &TAudimo::BID_Y},    {"BID_Z", &TAudimo::BID_Z},
        {"Kalib", &TAudimo::Kalib}, {"DataBad", &TAudimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  } else if constexpr (std::is_same_v<Result, TVisimo>) {
    static const std::pair<const char*, QString TVisimo::*> fields[] = {
        {"SID", &TVisimo::SID},         {"Pyt1", &TVisimo::Pyt1},         {"Pyt2", &TVisimo::Pyt2},
        {"Pyt3", &TVisimo::Pyt3},       {"Pyt4", &TVisimo::Pyt4},         {"Pyt5", &TVisimo::Pyt5},
        {"Pyt6", &TVisimo::Pyt6},       {"Kontrast", &TVisimo::Kontrast}, {"Dalton", &TVisimo::Dalton},
        {"Anaglif", &TVisimo::Anaglif}, {"DataBad", &TVisimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  } else {
    static const std::pair<const char*, QString TFonimo::*> fields[] = {
        {"SID", &TFonimo::SID},        {"Pyt1", &TFonimo::Pyt1},   {"Pyt2", &TFonimo::Pyt2},
        {"Pyt3", &TFonimo::Pyt3},      {"Pyt4", &TFonimo::Pyt4},   {"Pyt5", &TFonimo::Pyt5},
        {"Pyt6", &TFonimo::Pyt6},      {"Pyt7", &TFonimo::Pyt7},   {"Pyt8", &TFonimo::Pyt8},
        {"Pyt9", &TFonimo::Pyt9},      {"Pyt10", &TFonimo::Pyt10}, {"AR", &TFonimo::AR},
        {"SF", &TFonimo::SF},          {"MO", &TFonimo::MO},       {"PA_X", &TFonimo::PA_X},
        {"PA_Y", &TFonimo::PA_Y},      {"G1_X", &TFonimo::G1_X},   {"G1_Y", &TFonimo::G1_Y},
        {"G2", &TFonimo::G2},          {"G3", &TFonimo::G3},       {"PM", &TFonimo::PM},
        {"GR", &TFonimo::GR},          {"SL", &TFonimo::SL},       {"Wyniki", &TFonimo::Wyniki},
        {"DataBad", &TFonimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  }
}

}  // namespace

void setPersonField(TPerson& p, const QString& field, const QVariant& value) { setPersonFieldImpl(p, field, value); }
void setResultField(TAudimo& r, const QString& field, const QVariant& value) {
  setResultFieldImpl(r, field, value, schema::audimo());
}
void setResultField(TVisimo& r, const QString& field, const QVariant& value) {
  setResultFieldImpl(r, field, value, schema::visimo());
}
void setResultField(TFonimo& r, const QString& field, const QVariant& value) {
  setResultFieldImpl(r, field, value, schema::fonimo());
}

}  // namespace stored
