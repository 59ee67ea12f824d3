/*
 * Builds the UTF-8 JSON text of one parsed record as a flat object. Each recordJson overload hands
 * its record to objectJson, which visits the fields in order and picks the value's form by its
 * type at compile time. Text goes through jsonString, which adds the quotes and escapes.
 */
#include "ParseJson.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "results/FloatText.h"
#include "results/RecordFields.h"

namespace {

// A field whose name equals leftOut is skipped whole; null keeps every field. Names are written
// unescaped, so they must need no escaping.
template <class Record>
QByteArray objectJson(const Record& record, const char* leftOut = nullptr) {
  QByteArray out("{");
  forEachField(record, [&](const char* name, const auto& value) {
    if (leftOut && std::strcmp(name, leftOut) == 0) return;
    // Size is 1 while only the brace is there, so the first written field gets no comma, even
    // after a skipped one.
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, QString>) {
      out += jsonString(value);
    } else if constexpr (std::is_same_v<T, float>) {
      out += floatText(value).toLatin1();
    } else {
      // A record field of a further type stops the build here until it gets a branch.
      static_assert(std::is_same_v<T, std::int32_t>);
      out += QByteArray::number(value);
    }
  });
  out += '}';
  return out;
}

}  // namespace

QByteArray jsonString(QStringView text) {
  QByteArray out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\b':
        out += "\\b";
        break;
      case u'\f':
        out += "\\f";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        if (c.unicode() < 0x20) {
          out += "\\u00";
          out += QByteArray::number(c.unicode(), 16).rightJustified(2, '0');
        } else if (c.isSurrogate()) {
          // Text decoded from Windows-1250 holds none; a stray one would make
          // the output invalid UTF-8, so it is escaped instead.
          out += "\\u";
          // Surrogates run from d800 to dfff, so the hex already has four digits. A valid pair
          // becomes two escapes in a row, which JSON reads as one character.
          out += QByteArray::number(c.unicode(), 16);
        } else {
          out += QStringView(&c, 1).toUtf8();
        }
    }
  }
  out += '"';
  return out;
}

QByteArray recordJson(const TPerson& person) { return objectJson(person); }
QByteArray recordJson(const TAudimo& result) { return objectJson(result, "Nr"); }
QByteArray recordJson(const TVisimo& result) { return objectJson(result, "Nr"); }
QByteArray recordJson(const TFonimo& result) { return objectJson(result, "Nr"); }
