#pragma once

#include <QByteArray>
#include <QStringView>

#include "results/Records.h"

// JSON texts of the records printed by `orbanta-cli parse`: UTF-8, fields
// under their record names in the record's order.

// A JSON string, quotes included.
QByteArray jsonString(QStringView text);

QByteArray recordJson(const TPerson& person);
// The result records leave out `Nr`, which a parse never sets.
QByteArray recordJson(const TAudimo& result);
QByteArray recordJson(const TVisimo& result);
QByteArray recordJson(const TFonimo& result);
