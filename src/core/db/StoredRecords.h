#pragma once

#include <QString>
#include <QVariant>

#include "results/Records.h"

// Stored values read back into the records the report forms take: a field of
// the "person" table or of a result table, by its name. Unknown names are
// left alone; a missing text reads as empty, a missing word score as a test
// not done.
namespace stored {

void setPersonField(TPerson& p, const QString& field, const QVariant& value);
void setResultField(TAudimo& r, const QString& field, const QVariant& value);
void setResultField(TVisimo& r, const QString& field, const QVariant& value);
void setResultField(TFonimo& r, const QString& field, const QVariant& value);

}  // namespace stored
