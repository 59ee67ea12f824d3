#pragma once

#include <QDialog>

#include "settings/LetterSettings.h"

class QLineEdit;

// "Ustawienia listów": what the letters to parents say of the school, its
// nurse and where each screening's child is sent, kept in the program's
// settings when OK is pressed.
class TFLetterSettings : public QDialog {
  Q_OBJECT

 public:
  explicit TFLetterSettings(QWidget* parent = nullptr);

  // The settings as the fields hold them.
  settings::LetterSettings letters() const;

  QLineEdit* SchoolNameEdit = nullptr;
  QLineEdit* SchoolAddressEdit = nullptr;
  QLineEdit* NurseNameEdit = nullptr;
  QLineEdit* NursePhoneEdit = nullptr;
  QLineEdit* NurseHoursEdit = nullptr;
  QLineEdit* HearingPlaceEdit = nullptr;
  QLineEdit* VisionPlaceEdit = nullptr;
  QLineEdit* SpeechPlaceEdit = nullptr;

  void accept() override;
};
