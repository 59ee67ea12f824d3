#pragma once

#include <QString>

// The boxes of a batch that stops before its end.

// The box of a batch whose group's commit failed: its `files` stay.
QString groupLostText(const QString& reason, int files);
// The box of a batch stopped because the database takes no writes.
QString stoppedText(const QString& reason, int filesLeft);

// The box of a batch stopped by a full disk: how many files were stored in
// this batch and how many wait, untouched, for the next one.
QString diskFullText(int stored, int waiting);
