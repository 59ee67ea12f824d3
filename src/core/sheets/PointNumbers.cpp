#include "sheets/PointNumbers.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <locale.h>
#endif

namespace sheets {

#ifdef _WIN32

// MinGW's msvcrt has no locale of one thread: its _configthreadlocale refuses
// _ENABLE_PER_THREAD_LOCALE, and setlocale would switch every thread at once.
// Nothing switches the C library's numbers from "C" there (Qt leaves them on
// Windows), so there is nothing to undo; should anything have switched them,
// pointNumbersRefusal() stops the workbook.
PointNumbers::PointNumbers() = default;
PointNumbers::~PointNumbers() = default;
PointNumbers::Use::Use(const PointNumbers&) {}
PointNumbers::Use::~Use() = default;

#else

PointNumbers::PointNumbers() {
  // The C library's numbers over a copy of the thread's settings, so that
  // only LC_NUMERIC differs while it is in use.
  const locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
  if (base == static_cast<locale_t>(nullptr)) return;
  const locale_t point = newlocale(LC_NUMERIC_MASK, "C", base);
  if (point == static_cast<locale_t>(nullptr)) {
    freelocale(base);
    return;
  }
  locale_ = point;
}

PointNumbers::~PointNumbers() {
  if (locale_ != nullptr) freelocale(static_cast<locale_t>(locale_));
}

PointNumbers::Use::Use(const PointNumbers& numbers) {
  // Only this thread's locale changes; uselocale answers the one it had.
  if (numbers.locale_ != nullptr) previous_ = uselocale(static_cast<locale_t>(numbers.locale_));
}

PointNumbers::Use::~Use() {
  if (previous_ != nullptr) uselocale(static_cast<locale_t>(previous_));
}

#endif

QString pointNumbersRefusal() {
  char half[32];
  std::snprintf(half, sizeof half, "%.1f", 0.5);
  if (std::strcmp(half, "0.5") == 0) return {};
  const char* const settings = std::setlocale(LC_NUMERIC, nullptr);
  return QStringLiteral(
             "Nie można zapisać arkusza XLSX: biblioteka C programu zapisuje teraz liczby jako „%1” zamiast „0.5” "
             "(ustawienia regionalne „%2”), a takich liczb arkusz nie odczyta.")
      .arg(QString::fromLocal8Bit(half), QString::fromLocal8Bit(settings != nullptr ? settings : "?"));
}

}  // namespace sheets
