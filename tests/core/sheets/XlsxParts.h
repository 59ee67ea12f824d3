#pragma once

#include <QByteArray>
#include <QString>

// The parts of a workbook as the file holds them (a ZIP archive of XML
// files), for the tests that look at what no reader shows: how a number is
// written. Works where there is no Python (under Wine).

// The part `name` ("xl/worksheets/sheet1.xml") of the workbook at `path`;
// empty when the file, the part or its compression cannot be read (*error says why).
QByteArray xlsxPart(const QString& path, const QString& name, QString* error);
