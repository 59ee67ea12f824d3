/*
 * Builds the operator's message once, at construction, with separate wording for an empty field
 * and an unreadable value.
 */
#include "reports/ReportFillError.h"

namespace {

std::string describe(const QString& field, const QString& value) {
  const QString text =
      value.isEmpty() ? QStringLiteral("Nie można przygotować raportu: pole %1 jest puste.").arg(field)
                      : QStringLiteral("Nie można przygotować raportu: nieczytelna wartość pola %1: \u201E%2\u201D.")
                            .arg(field, value);
  // Stored as UTF-8, which message() decodes again, so Polish letters survive the trip through
  // what().
  return text.toStdString();
}

}  // namespace

ReportFillError::ReportFillError(const QString& field, const QString& value)
    : std::runtime_error(describe(field, value)), field_(field), value_(value) {}
