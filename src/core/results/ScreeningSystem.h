#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "results/Records.h"

// The three screening systems, each described once: what the rest of the
// program knows of a system (its table, its result lines, its names, its
// count in the person row, its emblem) is read from here, and its record's
// fields from the record's field table (Records.h).
namespace screening {

enum class System { Hearing, Vision, Speech };
inline constexpr System kSystems[] = {System::Hearing, System::Vision, System::Speech};

struct SystemDescription {
  System system;
  const char* table;       // its result table: "audimo"
  const char* formatCode;  // the first two characters of its result lines: "KS"
  const char* key;         // the name orbanta-cli takes: "hearing"
  const char* word;        // the name lists and tables show, UTF-8: "słuch"
  const char* counter;     // the person column counting the child's results: "S"
  std::int32_t TPerson::*counterMember;
  const char* emblem;    // the emblem's resource (compiled into the reports library)
  const char* program;   // the screening program's name on windows and pages: "Audimo 2005"
  unsigned colour;       // its colour, 0xRRGGBB: group boxes, buttons, charts
  unsigned lightColour;  // the lighter one of its lists
};

const SystemDescription& describe(System system);

// The system of a result line's format code, of a name orbanta-cli takes,
// of a result table's name; nullopt for any other text.
std::optional<System> systemOfFormatCode(const QString& code);
std::optional<System> systemOfKey(const QString& key);
std::optional<System> systemOfTable(const QString& table);

// The record each system's result lines fill, by the system's place in kSystems.
using AnyResult = std::variant<TAudimo, TVisimo, TFonimo>;

template <class Record>
inline constexpr System systemOfRecord = System::Hearing;
template <>
inline constexpr System systemOfRecord<TVisimo> = System::Vision;
template <>
inline constexpr System systemOfRecord<TFonimo> = System::Speech;

// An empty result record of the system.
AnyResult emptyResult(System system);
inline System systemOf(const AnyResult& r) { return static_cast<System>(r.index()); }

// Calls `f(description, Record{})` once per system, in order, with the
// system's record type: code that differs per system only by its record
// type is written once.
template <class F>
void forEachSystem(F&& f) {
  f(describe(System::Hearing), TAudimo{});
  f(describe(System::Vision), TVisimo{});
  f(describe(System::Speech), TFonimo{});
}

}  // namespace screening
