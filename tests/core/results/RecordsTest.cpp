#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordMap.h"
#include "results/RecordFields.h"

namespace {

template <class Record>
std::vector<std::string> fieldNames() {
  std::vector<std::string> names;
  forEachField(Record{}, [&](const char* name, const auto&) { names.emplace_back(name); });
  return names;
}

TEST(Records, FieldsInTheirOrder) {
  EXPECT_EQ(fieldNames<TPerson>(),
            (std::vector<std::string>{"Id", "Imie", "Nazwisko", "PESEL", "Wojewodztwo", "Plec", "Szkola", "SzkolaNr",
                                      "Kod", "Zamieszkanie", "Ocena", "Powtarza", "S", "M", "W"}));
  EXPECT_EQ(fieldNames<TAudimo>(), (std::vector<std::string>{"PID", "Nr", "SID", "Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5",
                                                             "Pyt6", "TonalL", "TonalR", "TestWord", "TestIlustr",
                                                             "BID_X", "BID_Y", "BID_Z", "Kalib", "DataBad"}));
  EXPECT_EQ(fieldNames<TVisimo>(), (std::vector<std::string>{"Nr", "PID", "SID", "Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5",
                                                             "Pyt6", "Kontrast", "Dalton", "Anaglif", "DataBad"}));
  EXPECT_EQ(fieldNames<TFonimo>(),
            (std::vector<std::string>{"PID",  "Nr",   "SID",  "Pyt1",  "Pyt2", "Pyt3", "Pyt4", "Pyt5",   "Pyt6",
                                      "Pyt7", "Pyt8", "Pyt9", "Pyt10", "AR",   "SF",   "MO",   "PA_X",   "PA_Y",
                                      "G1_X", "G1_Y", "G2",   "G3",    "PM",   "GR",   "SL",   "Wyniki", "DataBad"}));
}

TEST(Records, Defaults) {
  // Texts are empty, integers 0, except PID and the scores, which are -1.
  for (const auto& [name, value] : fieldMap(TPerson{})) {
    const bool number = name == "SzkolaNr" || name == "S" || name == "M" || name == "W";
    EXPECT_EQ(value, number ? "0" : "") << name;
  }
  const auto expectDefaults = [](const FieldMap& fields) {
    for (const auto& [name, value] : fields) {
      if (name == "PID" || name == "TestWord" || name == "TestIlustr") {
        EXPECT_EQ(value, "-1") << name;
      } else if (name != "Nr") {
        EXPECT_EQ(value, "") << name;
      }
    }
  };
  expectDefaults(fieldMap(TAudimo{}));
  expectDefaults(fieldMap(TVisimo{}));
  expectDefaults(fieldMap(TFonimo{}));
  EXPECT_EQ(TAudimo{}.TestWord, -1.0F);
  EXPECT_EQ(TAudimo{}.TestIlustr, -1.0F);
}

}  // namespace
