/*
 * Lets the operator edit the stored letter settings in eight text fields. The constructor fills
 * them once from readLetterSettings(), letters() gathers them again, and accept() writes the
 * result and closes the dialog only if that worked.
 */
#include "TFLetterSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/Dialogs.h"

TFLetterSettings::TFLetterSettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFLetterSettings"));
  setWindowTitle(QStringLiteral("Ustawienia listów do rodziców"));
  const settings::LetterSettings stored = settings::readLetterSettings();
  auto* form = new QFormLayout;
  // Makes one labelled row and returns its edit. The dialog owns the edit from the start; the form
  // layout has no parent until it is added to the outer layout below.
  const auto field = [&](const char* name, const QString& label, const QString& value) {
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(360);
    form->addRow(label, edit);
    return edit;
  };
  SchoolNameEdit = field("SchoolNameEdit", QStringLiteral("Nazwa szkoły:"), stored.schoolName);
  SchoolAddressEdit = field("SchoolAddressEdit", QStringLiteral("Adres szkoły:"), stored.schoolAddress);
  NurseNameEdit = field("NurseNameEdit", QStringLiteral("Pielęgniarka:"), stored.nurseName);
  NursePhoneEdit = field("NursePhoneEdit", QStringLiteral("Telefon:"), stored.nursePhone);
  NurseHoursEdit = field("NurseHoursEdit", QStringLiteral("Godziny pracy gabinetu:"), stored.nurseHours);
  HearingPlaceEdit = field("HearingPlaceEdit", QStringLiteral("Słuch – gdzie się zgłosić:"), stored.hearingPlace);
  VisionPlaceEdit = field("VisionPlaceEdit", QStringLiteral("Wzrok – gdzie się zgłosić:"), stored.visionPlace);
  SpeechPlaceEdit = field("SpeechPlaceEdit", QStringLiteral("Mowa – gdzie się zgłosić:"), stored.speechPlace);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  // accept() is virtual, so this connection runs the override below and OK saves before it closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

// Spaces around each text are dropped, so a field holding only blanks comes back empty. The values
// are matched by position: their order must follow the members of LetterSettings, and a swap of
// two texts would still compile.
settings::LetterSettings TFLetterSettings::letters() const {
  const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
  return {text(SchoolNameEdit), text(SchoolAddressEdit), text(NurseNameEdit),   text(NursePhoneEdit),
          text(NurseHoursEdit), text(HearingPlaceEdit),  text(VisionPlaceEdit), text(SpeechPlaceEdit)};
}

void TFLetterSettings::accept() {
  if (!settings::writeLetterSettings(letters())) {
    showStandardError(QStringLiteral("Nie można zapisać ustawień listów w ustawieniach programu."));
    // The dialog stays open with the typed texts, so the operator can try again or cancel.
    return;
  }
  QDialog::accept();
}
