#pragma once

#include <QString>
#include <memory>

class Session;

// The start-up sequence, split so tests can run it without a message loop.
namespace startup {

// Gives the application, and so every window without one of its own, the
// program's icon from the built-in resources.
void setApplicationIcon();

// Sets the application's icon, prepares the database off the window's
// thread, then makes the session: its connection and the nine instances in
// their order. On an error (for example a database that cannot be opened)
// shows it with the standard error display, releases what was created and
// answers nullptr.
std::unique_ptr<Session> createSession(const QString& databasePath);

// Asks for the password, then offers to import waiting result files and
// fills the status bar. False when the login was cancelled: the program ends
// without showing its main window.
bool run(Session& session);

}  // namespace startup
