#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;

namespace accesstest {

// Types `text` into `edit` key by key, as the operator would.
void type(QLineEdit* edit, const QString& text);
// Types `text` and presses Enter.
void typeAndEnter(QLineEdit* edit, const QString& text);

// Shows `dialog` modally and runs `script` inside its loop. When the script
// leaves the window open, it is rejected so the test cannot hang; `leftOpen`
// then tells so.
int execWith(QDialog& dialog, const std::function<void()>& script, bool* leftOpen = nullptr);

// True when the edit is locked: read-only and in the button-face colour.
bool isLocked(const QLineEdit* edit);

// The program's key file of the settings in force.
QString programFile();
// "PASS" as a fresh reader sees it; empty unless it is a text.
QString storedText();

}  // namespace accesstest
