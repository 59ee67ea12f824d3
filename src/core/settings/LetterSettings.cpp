/*
 * Loads and saves the letter texts through one list that pairs each key with its field, so reading
 * and writing cannot disagree on a key. Reading starts from the defaults and replaces what is
 * stored. Writing stores all the values, defaults included, so a later change of the defaults does
 * not reach a user who has saved.
 */
#include "settings/LetterSettings.h"

#include <QSettings>

namespace settings {
namespace {

const QString kOrganisation = QStringLiteral("Zorvenia");
const QString kProgramApp = QStringLiteral("Orbanta");

// Each value with the key it is kept under.
template <class F>
void forEachValue(LetterSettings& l, F&& f) {
  f(QStringLiteral("Letters/SchoolName"), l.schoolName);
  f(QStringLiteral("Letters/SchoolAddress"), l.schoolAddress);
  f(QStringLiteral("Letters/NurseName"), l.nurseName);
  f(QStringLiteral("Letters/NursePhone"), l.nursePhone);
  f(QStringLiteral("Letters/NurseHours"), l.nurseHours);
  f(QStringLiteral("Letters/HearingPlace"), l.hearingPlace);
  f(QStringLiteral("Letters/VisionPlace"), l.visionPlace);
  f(QStringLiteral("Letters/SpeechPlace"), l.speechPlace);
}

}  // namespace

LetterSettings defaultLetterSettings() {
  LetterSettings l;
  l.hearingPlace = QStringLiteral("poradnia audiologiczna lub laryngolog (skierowanie od lekarza rodzinnego)");
  l.visionPlace = QStringLiteral("lekarz okulista");
  l.speechPlace = QStringLiteral("logopeda, np. w poradni psychologiczno-pedagogicznej");
  return l;
}

LetterSettings readLetterSettings() {
  LetterSettings l = defaultLetterSettings();
  const QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  forEachValue(l, [&](const QString& key, QString& value) {
    // Presence decides, not content: a place saved as empty text stays empty instead of falling
    // back to its default.
    if (s.contains(key)) value = s.value(key).toString();
  });
  return l;
}

bool writeLetterSettings(const LetterSettings& letters) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  LetterSettings l = letters;
  forEachValue(l, [&](const QString& key, QString& value) { s.setValue(key, value); });
  // Writes the pending values out now, so that status() tells of this write too.
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace settings
