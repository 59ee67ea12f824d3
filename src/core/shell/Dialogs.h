#pragma once

#include <QString>

// Every message box and file-open dialog of the windows goes through this
// interface, so that tests can answer the boxes and read what they showed.
// The core shows none: it answers the boxes to show (BoxKind and text) and
// the window or the command line presents them.
enum class BoxKind {
  Error,        // error icon, OK
  ErrorNoIcon,  // no icon, OK (report show actions)
  Warning,      // warning icon, OK
  Information,  // information icon, OK
  Summary,      // no icon, OK
  Question,     // question icon, Yes and No
};

enum class BoxAnswer { Ok, Yes, No };

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows one modal box and answers the button pressed. `defaultAnswer` is
  // the button Enter presses: Ok for a box that is no question, Yes or No
  // for a question (No for one that deletes, so that a stray Enter keeps).
  virtual BoxAnswer showBox(BoxKind kind, const QString& caption, const QString& text, BoxAnswer defaultAnswer) = 0;

  // Asks for an existing file; answers the empty text when cancelled.
  virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;

  // Asks where to save a file; answers the empty text when cancelled (also
  // where an implementation offers no save dialog).
  virtual QString saveFile(const QString& /*title*/, const QString& /*suggested*/, const QString& /*filter*/) {
    return {};
  }
};

// The dialogs in force for the whole program. Never null: until one is
// installed, a silent implementation answers No and cancels file dialogs.
Dialogs& dialogs();
// Installs `d` (not owned) and answers the previous one; nullptr restores the silent one.
Dialogs* setDialogs(Dialogs* d);

// The five kinds of box, with the caption from the message catalogue.
void showError(const QString& text);
void showErrorNoIcon(const QString& text);
void showWarning(const QString& text);
void showInformation(const QString& text);
void showSummary(const QString& text);
// True only when the operator answered Yes; Enter gives `defaultAnswer`.
bool askQuestion(const QString& text, BoxAnswer defaultAnswer = BoxAnswer::Yes);
// A question whose Yes deletes (persons, results, files): No is its default.
bool askDeleteQuestion(const QString& text);
// A box of any kind, with the caption from the message catalogue.
BoxAnswer showBoxOfKind(BoxKind kind, const QString& text);

// The application's standard error display, for an error that escapes start-up
// or an action: an error box captioned with the application title.
void showStandardError(const QString& text);
