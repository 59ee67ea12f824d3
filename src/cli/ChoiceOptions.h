#pragma once

#include <QCommandLineOption>
#include <QDate>
#include <QString>

#include "CommandLine.h"
#include "school/Choice.h"

// "--pesel TEKST", "--imie TEKST", "--nazwisko TEKST": the texts of the
// database window's search edits, each matching what begins with it.
class PersonSearchOptions {
 public:
  explicit PersonSearchOptions(CommandLine& line);
  // Empty when not given: an empty text is a text like any other.
  QString pesel() const { return line_.parser().value(pesel_); }
  QString imie() const { return line_.parser().value(imie_); }
  QString nazwisko() const { return line_.parser().value(nazwisko_); }

 private:
  const CommandLine& line_;
  QCommandLineOption pesel_;
  QCommandLineOption imie_;
  QCommandLineOption nazwisko_;
};

// The options that choose children: the search's three, --szkola,
// --szkola-nr, --kod, --wojewodztwo, --od RRRR-MM-DD, --do RRRR-MM-DD;
// every one given must hold.
class ChoiceOptions {
 public:
  explicit ChoiceOptions(CommandLine& line);
  // False with the reason in *error for a malformed or unknown value.
  bool read(school::Choice* choice, QString* error) const;

 private:
  bool readDate(const QCommandLineOption& option, QDate* date, QString* error) const;

  const CommandLine& line_;
  PersonSearchOptions person_;
  QCommandLineOption szkola_;
  QCommandLineOption szkolaNr_;
  QCommandLineOption kod_;
  QCommandLineOption wojewodztwo_;
  QCommandLineOption od_;
  QCommandLineOption do_;
};

// The usage text of those options.
inline constexpr const char* kChoiceUsage =
    "[--pesel TEKST] [--imie TEKST] [--nazwisko TEKST] [--szkola RODZAJ] [--szkola-nr N] [--kod KOD] "
    "[--wojewodztwo WOJEWÓDZTWO] [--od RRRR-MM-DD] [--do RRRR-MM-DD]";
