/*
 * Holds one constant table of the three systems and answers every lookup from it: an enum value is
 * a direct index, while a text is searched for row by row in one chosen column.
 */
#include "results/ScreeningSystem.h"

namespace screening {

namespace {

// Rows must keep the order of System, because describe() indexes by the enum value: System::Vision
// is 1 and has to meet the "visimo" row.
const SystemDescription kDescriptions[] = {
    {System::Hearing, "audimo", "KS", "hearing", "słuch", "S", &TPerson::S, ":/emblems/ear.svg", "Audimo 2005",
     0x0000A0, 0x8080FF},
    {System::Vision, "visimo", "KW", "vision", "wzrok", "W", &TPerson::W, ":/emblems/eye.svg", "Visimo 2005", 0x008000,
     0x80FF80},
    {System::Speech, "fonimo", "KM", "speech", "mowa", "M", &TPerson::M, ":/emblems/lips.svg", "Fonimo 2005", 0xD90000,
     0xFFB9B9},
};

// `member` picks the column to compare. The match is exact, case included: "KS" finds Hearing,
// "ks" gives nullopt.
template <class Text>
std::optional<System> find(const char* SystemDescription::*member, const Text& text) {
  for (const SystemDescription& d : kDescriptions)
    if (text == QLatin1String(d.*member)) return d.system;
  return std::nullopt;
}

}  // namespace

const SystemDescription& describe(System system) { return kDescriptions[static_cast<int>(system)]; }

std::optional<System> systemOfFormatCode(const QString& code) { return find(&SystemDescription::formatCode, code); }
std::optional<System> systemOfKey(const QString& key) { return find(&SystemDescription::key, key); }
std::optional<System> systemOfTable(const QString& table) { return find(&SystemDescription::table, table); }

AnyResult emptyResult(System system) {
  switch (system) {
    case System::Hearing:
      return TAudimo{};
    case System::Vision:
      return TVisimo{};
    case System::Speech:
      break;
  }
  return TFonimo{};
}

}  // namespace screening
