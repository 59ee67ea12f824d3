#pragma once

#include <QString>

class TDM;

// Imports the one result file the operator chose, wherever it lies: reads its
// first line (" Błąd odczytu pliku. " when it cannot), imports it and, once
// the result is stored durably, deletes the file (a failed deletion leaves it
// silently). Every failure is shown in an error box and leaves the file.
// Answers whether the result was stored. Must not be called while a batch
// import holds its transaction open (throws DbError), since the file would be
// deleted before its result is committed.
bool importChosenFile(TDM& dm, const QString& path);
