#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class PasswordEdit;

// The password change window: the current password, the new one and its
// confirmation, each edit unlocked only when the one before it was confirmed
// with Enter. Opened only by the login window, which stores the result.
class TFNewPassword : public QDialog {
  Q_OBJECT
 public:
  explicit TFNewPassword(QWidget* parent = nullptr);

  // Set by the login window to the stored password before each showing; holds
  // the new password as typed when the window ends with OK.
  QString exchangedPassword;

  // Handlers of the Enter key in the three edits; other keys are the edit's.
  void CurrentPasswordKeyDown(int key);
  void PasswordKeyDown(int key);
  void Password2KeyDown(int key);
  void OKBtnClick();
  void CancelBtnClick();

  QLabel* Label3;
  PasswordEdit* CurrentPassword;
  QLabel* Label1;
  PasswordEdit* Password;
  QLabel* Label2;
  PasswordEdit* Password2;
  QPushButton* CancelBtn;
  QPushButton* OKBtn;

  // Every ending (OK or not) goes through here and resets the window.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormClose();
  void acceptWith(const QString& newPassword);

  bool accepted_ = false;
};
