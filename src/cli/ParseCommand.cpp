#include <QFile>
#include <algorithm>
#include <cstdio>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Output.h"
#include "ParseJson.h"
#include "import/UnreadableNameTexts.h"
#include "results/FormatCode.h"
#include "results/LineFault.h"
#include "results/Parsers.h"
#include "results/ResultFile.h"
#include "results/ScreeningSystem.h"

// orbanta-cli parse FILE...: one JSON line per file, in the order given:
//   {"file":...,"code":...,"valid":true,"person":{...},"result":{...}}
//   {"file":...,"code":...,"valid":false}
//   {"file":...,"code":...,"valid":false,"reason":...}   refused for a character no program writes
//   {"file":...,"error":...}              the file could not be read
// Exit status 0 when every file is valid, 1 when any is not, 2 when any could
// not be read or the call is wrong.

namespace {

enum Status { kAllValid = 0, kSomeInvalid = 1, kUnreadable = 2 };

// Parses `line` into fresh records and, when it is well formed, appends the
// person and the result, dated like an import dates it.
template <class Result>
bool appendParsed(Result& result, const QString& line, const QString& file, QByteArray& out) {
  TPerson person;
  if (!parseLine(person, result, line)) return false;
  result.DataBad = fileDateText(file);
  out += ",\"valid\":true,\"person\":" + recordJson(person) + ",\"result\":" + recordJson(result);
  return true;
}

Status parseFile(const QString& file, QByteArray& out) {
  out = "{\"file\":" + jsonString(file);
  QString error;
  const std::optional<QString> line = readFirstLine(file, &error);
  if (!line) {
    // The system gave a name that is not UTF-8, and it reached here changed.
    if (file.contains(QChar::ReplacementCharacter)) error = unreadableNameFault();
    out += ",\"error\":" + jsonString(error) + "}\n";
    return kUnreadable;
  }
  const QString code = formatCode(*line);
  out += ",\"code\":" + jsonString(code);
  bool valid = false;
  if (const std::optional<screening::System> system = screening::systemOfFormatCode(code)) {
    screening::AnyResult result = screening::emptyResult(*system);
    valid = std::visit([&](auto& r) { return appendParsed(r, *line, file, out); }, result);
  }
  if (!valid) {
    out += ",\"valid\":false";
    // The import refuses such a line too, and says the same.
    if (const QString fault = lineCharacterFault(*line); !fault.isEmpty()) out += ",\"reason\":" + jsonString(fault);
  }
  out += "}\n";
  return valid ? kAllValid : kSomeInvalid;
}

}  // namespace

int runParse(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("parse PLIK...")});
  line.addArgument(QStringLiteral("PLIK..."), QStringLiteral("pliki wyników, każdy wypisany jako jeden wiersz JSON"));
  if (const std::optional<int> end = line.parse(args)) return *end;
  const QStringList files = line.positionalArguments();
  if (files.isEmpty()) return line.wrongCall({});
  int status = kAllValid;
  QByteArray out;
  for (const QString& file : files) {
    status = std::max<int>(status, parseFile(file, out));
    if (!writeStandardOutput(out)) {
      printError(QStringLiteral("orbanta-cli parse: ") + clitext::standardOutputFailed());
      return kSomeInvalid;
    }
  }
  return status;
}
