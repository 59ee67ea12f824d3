#pragma once

#include <QString>

// The reasons the system gives for a file that cannot be opened, read or
// written, in Polish. Qt leaves some of them in English whatever the
// language ("No such file or directory" among them), and the system speaks
// the language of the environment; the messages around them are Polish, so
// the reason is too.
namespace systemerror {

// The reason of the system's error number `code` (errno; GetLastError() on
// Windows).
QString text(int code);

// `reason` as Qt gave it (QFileDevice::errorString()), in Polish when it is
// one of the common reasons; any other stays as it is.
QString polish(const QString& reason);

}  // namespace systemerror
