#pragma once

#include <QString>

#include "results/Records.h"

class TDM;

// Writing an imported person and result into the tables. Each store is all
// or nothing: on failure the tables are exactly as before (no person row, no
// raised counter). Inside TDM::beginTransaction() a store is a savepoint of
// that transaction; outside it, it is committed before it answers. A person
// is looked up among all rows, whatever filter PersonTable shows. Nothing is
// shown to the operator; `error`, when given, receives the reason of a failure.

// The first character of Imie (or "X"), of Nazwisko (or "X"), then the whole
// PESEL; empty when PESEL is empty.
QString personId(const TPerson& person);

// Finds the person's row by exact Id or appends it; writes the Id into the
// record and makes the row current in PersonTable when the filter shows it.
bool findOrAddPerson(TDM& dm, TPerson& person, QString* error = nullptr);

// Raise the person's counter (S, W or M; a negative one counts from 0) and
// append the result numbered with it. The new rows become current where the
// tables show them.
bool storeAudimo(TDM& dm, TPerson& person, const TAudimo& result, QString* error = nullptr);
bool storeVisimo(TDM& dm, TPerson& person, const TVisimo& result, QString* error = nullptr);
bool storeFonimo(TDM& dm, TPerson& person, const TFonimo& result, QString* error = nullptr);
