#pragma once

#include <QString>

// What the letters to parents say of the school, its nurse and where each
// screening's child is sent, kept in the program's own key ("Letters/...").
namespace settings {

struct LetterSettings {
  QString schoolName;
  QString schoolAddress;
  QString nurseName;
  QString nursePhone;
  QString nurseHours;
  // Where a child goes after each system's screening.
  QString hearingPlace;
  QString visionPlace;
  QString speechPlace;

  bool operator==(const LetterSettings&) const = default;
};

// The places a letter names before anything was set: the specialists any
// family doctor refers to.
LetterSettings defaultLetterSettings();

// The stored settings; a value never stored is its default.
LetterSettings readLetterSettings();
// False when the settings could not be written.
bool writeLetterSettings(const LetterSettings& letters);

}  // namespace settings
