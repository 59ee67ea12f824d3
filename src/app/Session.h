#pragma once

#include <QString>
#include <memory>

class DbConnection;
class TFMain;
class TFDir;
class TPassForm;
class TFNewPassword;
class TFDataBase;
class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;

// Whether the operator has given the password in this run of the program.
class Login {
 public:
  bool loggedIn() const { return loggedIn_; }
  void setLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
  // Shows the login window while nobody is logged in; true when logged in.
  bool gate();
  // The login window gate() shows; made after the windows that take this login.
  void setWindow(TPassForm* window) { window_ = window; }

 private:
  bool loggedIn_ = false;
  TPassForm* window_ = nullptr;
};

// One run of the program: the window thread's connection to the results
// database, the login, and the windows the start-up makes, each handed the
// parts it needs. The other windows are children of the main window and go
// with it, before the database closes.
class Session {
 public:
  // Opens the database at `databasePath` (prepared before, off the window's
  // thread) and makes the windows in their order. Throws std::runtime_error
  // with the reason when the database cannot be opened or a window cannot
  // be made; what was made by then is released.
  explicit Session(const QString& databasePath);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DbConnection& db() { return *db_; }
  Login& login() { return login_; }
  TFMain& mainWindow() const { return *main_; }
  TFDir& folders() const { return *dir_; }
  TPassForm& passwordWindow() const { return *passForm_; }
  TFNewPassword& newPasswordWindow() const { return *newPassword_; }
  TFDataBase& databaseWindow() const { return *database_; }
  TAudimoRaport& audimoReport() const { return *audimo_; }
  TVisimoRaport& visimoReport() const { return *visimo_; }
  TFonimoRaport& fonimoReport() const { return *fonimo_; }

 private:
  std::unique_ptr<DbConnection> db_;
  Login login_;
  std::unique_ptr<TFMain> main_;  // last: goes first, with the windows made its children
  TFDir* dir_ = nullptr;
  TPassForm* passForm_ = nullptr;
  TFNewPassword* newPassword_ = nullptr;
  TFDataBase* database_ = nullptr;
  TAudimoRaport* audimo_ = nullptr;
  TVisimoRaport* visimo_ = nullptr;
  TFonimoRaport* fonimo_ = nullptr;
};
