#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include "CommandLine.h"
#include "school/Examinations.h"

// "--system NAME[,NAME...]", which may be given more than once, of the
// commands that work on several systems.
class SystemsOption {
 public:
  explicit SystemsOption(CommandLine& line);
  // The systems named, in the order hearing, vision, speech; all three when
  // none is named. False with the reason in *error for an unknown name.
  bool read(QList<school::System>* systems, QString* error) const;

 private:
  const CommandLine& line_;
  QCommandLineOption option_;
};

inline constexpr const char* kSystemsUsage = "[--system hearing|vision|speech]...";
