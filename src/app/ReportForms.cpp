/*
 * Constructs three plain objects that differ only in their class and object name.
 */
#include "ReportForms.h"

TAudimoRaport::TAudimoRaport(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("AudimoRaport")); }

TVisimoRaport::TVisimoRaport(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("VisimoRaport")); }

TFonimoRaport::TFonimoRaport(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("FonimoRaport")); }
