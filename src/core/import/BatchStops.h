#pragma once

#include <QString>

// The box of a batch stopped by a full disk: how many files were stored in
// this batch and how many wait, untouched, for the next one.
QString diskFullText(int stored, int waiting);
