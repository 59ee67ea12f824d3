#pragma once

#include <QString>
#include <stdexcept>

// Raised when a stored value cannot be read as the code a report needs (an
// empty letter code, a number code that is not a whole number, a test result
// too short or with a non-digit where a digit is read). The fill stops at
// that label; the show action reports the error and opens no preview.
class ReportFillError : public std::runtime_error {
 public:
  ReportFillError(const QString& field, const QString& value);

  const QString& field() const { return field_; }
  const QString& value() const { return value_; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  QString field_;
  QString value_;
};
