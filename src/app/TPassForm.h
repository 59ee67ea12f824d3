#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class PasswordEdit;
class Login;
class TFNewPassword;

// The login window. Keeps the stored password (read or seeded when the window
// is created), sets the session's login, and opens the password change
// window on request.
class TPassForm : public QDialog {
  Q_OBJECT
 public:
  // Reads "PASS", or writes the hashed initial password of the installation
  // when none is stored. Throws std::runtime_error when "PASS" is not a text or
  // the installation gives no initial password where one is needed.
  explicit TPassForm(Login& login, QWidget* parent = nullptr);

  // The change window is created after this one.
  void setChangeWindow(TFNewPassword* w) { changeWindow_ = w; }

  void OKBtnClick();
  void CancelBtnClick();
  void ChangePassBtnClick();

  QLabel* PassLabel;
  PasswordEdit* PassEdit;
  QPushButton* ChangePassBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // Every way of closing the window without the right password (Cancel, Esc,
  // the window manager) logs out.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Login& login_;
  TFNewPassword* changeWindow_ = nullptr;
  QString storedPassword_;
};
