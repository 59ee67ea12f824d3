#pragma once

#include <QString>

#include "reports/ReportPage.h"
#include "results/Records.h"

// Records that fill every label of a report from a table entry.
TPerson samplePerson();
TAudimo sampleAudimo();
TVisimo sampleVisimo();
TFonimo sampleFonimo();

// A second child whose codes are in none of the tables.
TPerson strangePerson();

// Expects the two pages to hold the same texts in the same colours.
void expectSamePage(const reports::ReportPage& actual, const reports::ReportPage& expected);
// The names of the texts whose text differs between the two pages.
QStringList changedTexts(const reports::ReportPage& before, const reports::ReportPage& after);
