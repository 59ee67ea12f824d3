#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "results/LineReader.h"
#include "results/Records.h"

namespace results {

// The fields of a vision or speech result that the person block fills.
struct PersonBlockResult {
  std::int32_t& pid;
  QString& sid;
  std::span<QString* const> answers;  // survey::places of the result
};

// The person block the vision and speech lines begin with, up to and
// including the ";_" after the postal code.
bool readPersonBlock(LineReader& reader, TPerson& person, const PersonBlockResult& result);

// One entry a vision or speech line may carry: its key and the one or two
// text fields its values go to. A one-character value is followed by "_" like
// a token; every entry then closes with ";_".
struct Entry {
  QStringView key;
  QString* first;
  QString* second = nullptr;  // set for entries with two token values
  bool oneCharacter = false;
};

// The entry list of vision and speech lines: keys of `entries` have their
// values read, a later entry overwriting an earlier one; any other key is
// passed over and the next token taken as the next key. Answers true when the
// line ends at an entry boundary.
bool readEntryList(LineReader& reader, std::span<const Entry> entries);

}  // namespace results
