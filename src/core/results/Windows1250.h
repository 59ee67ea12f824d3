#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1250, the code page of the screening programs' files, by the
// program's own table: Qt has no such codec where it is built without ICU
// (on Windows), and one table gives the same text on every system.
namespace windows1250 {

// Every byte has a character; the five bytes the code page leaves unused
// stand for the C1 control characters of the same number, as ICU reads them.
QString decode(QByteArrayView bytes);

// Characters outside the code page become '?'.
QByteArray encode(const QString& text);

}  // namespace windows1250
