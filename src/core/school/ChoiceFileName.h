#pragma once

#include <QString>

#include "school/Choice.h"

namespace school {

// The name the pages of a piece of work for a school are offered under:
// `what` and the school, postal code, province and days chosen, so that the
// reports of one school do not overwrite another's, for example
// "Wyniki badań P 3 od 2005-03-01 do 2005-04-01.pdf".
QString choiceFileName(const QString& what, const Choice& choice);

}  // namespace school
