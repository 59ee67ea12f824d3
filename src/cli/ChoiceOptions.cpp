#include "ChoiceOptions.h"

#include "CliTexts.h"
#include "reports/Vocabulary.h"

bool takeValueOption(QStringList& args, const QString& name, QString* value, bool* given, QString* error) {
  const QString option = QStringLiteral("--") + name;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) return true;
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        *error = clitext::needsValue(option);
        return false;
      }
      *value = args[i + 1];
      *given = true;
      args.remove(i, 2);
      --i;
    } else if (args[i].startsWith(option + QLatin1Char('='))) {
      *value = args[i].mid(option.size() + 1);
      *given = true;
      args.remove(i);
      --i;
    }
  }
  return true;
}

bool takeFlag(QStringList& args, const QString& name) {
  bool found = false;
  const QString option = QStringLiteral("--") + name;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) break;
    if (args[i] == option) {
      args.remove(i);
      --i;
      found = true;
    }
  }
  return found;
}

namespace {

bool takeDate(QStringList& args, const QString& name, QDate* date, QString* error) {
  QString text;
  bool given = false;
  if (!takeValueOption(args, name, &text, &given, error)) return false;
  if (!given) return true;
  *date = QDate::fromString(text, Qt::ISODate);
  if (!date->isValid() || text.size() != 10) {
    *error = QStringLiteral("opcja --%1 wymaga daty RRRR-MM-DD, a nie „%2”").arg(name, text);
    return false;
  }
  return true;
}

}  // namespace

bool takeChoiceOptions(QStringList& args, school::Choice* choice, QString* error) {
  bool given = false;
  const std::pair<const char*, QString*> texts[] = {
      {"pesel", &choice->pesel},   {"imie", &choice->imie}, {"nazwisko", &choice->nazwisko},
      {"szkola", &choice->szkola}, {"kod", &choice->kod},   {"wojewodztwo", &choice->wojewodztwo}};
  for (const auto& [name, field] : texts)
    if (!takeValueOption(args, QLatin1String(name), field, &given, error)) return false;
  if (!choice->szkola.isEmpty() && !school::schoolKindCode(choice->szkola)) {
    *error = QStringLiteral("nieznany rodzaj szkoły „%1”").arg(choice->szkola);
    return false;
  }
  if (!choice->wojewodztwo.isEmpty() && !school::provinceCode(choice->wojewodztwo)) {
    *error = QStringLiteral("nieznane województwo „%1”").arg(choice->wojewodztwo);
    return false;
  }

  QString number;
  given = false;
  if (!takeValueOption(args, QStringLiteral("szkola-nr"), &number, &given, error)) return false;
  if (given) {
    const std::optional<std::int32_t> n = reports::readNumberCode(number);
    if (!n) {
      *error = QStringLiteral("opcja --szkola-nr wymaga liczby całkowitej, a nie „%1”").arg(number);
      return false;
    }
    choice->szkolaNr = *n;
  }
  if (!takeDate(args, QStringLiteral("od"), &choice->from, error) ||
      !takeDate(args, QStringLiteral("do"), &choice->to, error))
    return false;
  if (choice->from.isValid() && choice->to.isValid() && choice->from > choice->to) {
    *error = QStringLiteral("data --od jest późniejsza niż --do");
    return false;
  }
  return true;
}
