/*
 * Registers the options that choose children on a CommandLine and, once that has parsed the
 * arguments, turns their values into a school::Choice. The constructors must run before
 * CommandLine::parse, and read and the person getters after it, since both go through the one
 * parser the line holds. read stops at the first bad value with its reason in *error, and may then
 * leave the choice partly filled.
 */
#include "ChoiceOptions.h"

#include "CliTexts.h"
#include "reports/Vocabulary.h"

namespace {

// The value name is what makes the option take a value, for the parser and for CommandLine's own
// search for faults alike. It and the description are UTF-8 for their Polish letters.
QCommandLineOption valueOption(const char* name, const char* value, const char* description) {
  return QCommandLineOption(QLatin1String(name), QString::fromUtf8(description), QString::fromUtf8(value));
}

}  // namespace

PersonSearchOptions::PersonSearchOptions(CommandLine& line)
    : line_(line),
      pesel_(valueOption("pesel", "TEKST", "PESEL zaczynający się od tych cyfr (inne znaki są pomijane)")),
      imie_(valueOption("imie", "TEKST", "imię zaczynające się od TEKSTU, bez względu na wielkość liter")),
      nazwisko_(valueOption("nazwisko", "TEKST", "nazwisko zaczynające się od TEKSTU, bez względu na wielkość liter")) {
  // The options stay as members because the getters look their values up by them.
  for (const QCommandLineOption* o : {&pesel_, &imie_, &nazwisko_}) line.addOption(*o);
}

ChoiceOptions::ChoiceOptions(CommandLine& line)
    : line_(line),
      person_(line),
      szkola_(valueOption("szkola", "RODZAJ", "rodzaj szkoły: kod literowy, np. P, albo jego nazwa")),
      szkolaNr_(valueOption("szkola-nr", "N", "numer szkoły")),
      kod_(valueOption("kod", "KOD", "kod, cały")),
      wojewodztwo_(valueOption("wojewodztwo", "WOJEWÓDZTWO", "województwo: kod albo nazwa")),
      od_(valueOption("od", "RRRR-MM-DD", "zbadane tego dnia albo później")),
      do_(valueOption("do", "RRRR-MM-DD", "zbadane tego dnia albo wcześniej")) {
  // person_ has added its three options while the members were built, so the help lists those
  // before these six.
  for (const QCommandLineOption* o : {&szkola_, &szkolaNr_, &kod_, &wojewodztwo_, &od_, &do_}) line.addOption(*o);
}

// An option that was not given succeeds and leaves *date as the caller had it.
bool ChoiceOptions::readDate(const QCommandLineOption& option, QDate* date, QString* error) const {
  if (!line_.parser().isSet(option)) return true;
  const QString text = line_.parser().value(option);
  *date = QDate::fromString(text, Qt::ISODate);
  // Qt's ISO reading can accept more text after the day, as in 2024-05-01T10:00, so the length is
  // held to 10 as well.
  if (!date->isValid() || text.size() != 10) {
    *error = QStringLiteral("opcja --%1 wymaga daty RRRR-MM-DD, a nie „%2”").arg(option.names().constFirst(), text);
    return false;
  }
  return true;
}

bool ChoiceOptions::read(school::Choice* choice, QString* error) const {
  const QCommandLineParser& parser = line_.parser();
  choice->pesel = person_.pesel();
  choice->imie = person_.imie();
  choice->nazwisko = person_.nazwisko();
  choice->szkola = parser.value(szkola_);
  choice->kod = parser.value(kod_);
  choice->wojewodztwo = parser.value(wojewodztwo_);
  // An empty text skips the check and passes as no choice of kind; the province below is treated
  // alike.
  if (!choice->szkola.isEmpty() && !school::schoolKindCode(choice->szkola)) {
    *error = QStringLiteral("nieznany rodzaj szkoły „%1”").arg(choice->szkola);
    return false;
  }
  if (!choice->wojewodztwo.isEmpty() && !school::provinceCode(choice->wojewodztwo)) {
    *error = QStringLiteral("nieznane województwo „%1”").arg(choice->wojewodztwo);
    return false;
  }
  // Without the option szkolaNr keeps what the caller's choice held.
  if (parser.isSet(szkolaNr_)) {
    const QString number = parser.value(szkolaNr_);
    const std::optional<std::int32_t> n = reports::readNumberCode(number);
    if (!n) {
      *error = QStringLiteral("opcja --szkola-nr wymaga liczby całkowitej, a nie „%1”").arg(number);
      return false;
    }
    choice->szkolaNr = *n;
  }
  if (!readDate(od_, &choice->from, error) || !readDate(do_, &choice->to, error)) return false;
  // The comparison is strict, so the same day at both ends passes, while 2024-05-02 with
  // 2024-05-01 is refused. A range open at one end is not compared.
  if (choice->from.isValid() && choice->to.isValid() && choice->from > choice->to) {
    *error = QStringLiteral("data --od jest późniejsza niż --do");
    return false;
  }
  return true;
}
