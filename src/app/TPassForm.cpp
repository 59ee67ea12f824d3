/*
 * Asks for the password and records in the shared Login whether it was right. The stored password
 * is loaded once, in the constructor, and kept in storedPassword_; OKBtnClick() checks against
 * that copy, and a password change replaces it. Success ends in accept(), while Cancel goes
 * through reject(), which logs out. The typed text is cleared after each check and on leaving.
 */
#include "TPassForm.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <new>

#include "PasswordEdit.h"
#include "Session.h"
#include "TFNewPassword.h"
#include "access/PasswordHash.h"
#include "access/StoredPassword.h"
#include "catalogue/Catalogue.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

namespace {
constexpr int kEditWidth = 280;
}

// CustomizeWindowHint with only the title hint gives a title bar without the system menu and close
// button. The Login is held by reference and must outlive this window.
TPassForm::TPassForm(Login& login, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), login_(login) {
  using catalogue::Caption;
  setObjectName(QStringLiteral("PassForm"));
  setWindowTitle(catalogue::caption(Caption::LoginTitle));

  PassLabel = new QLabel(catalogue::caption(Caption::PassLabel), this);
  PassLabel->setObjectName(QStringLiteral("PassLabel"));
  PassEdit = new PasswordEdit(this);
  PassEdit->setObjectName(QStringLiteral("PassEdit"));
  PassEdit->setMinimumWidth(kEditWidth);
  PassLabel->setBuddy(PassEdit);
  ChangePassBtn = new QPushButton(catalogue::caption(Caption::ChangePass), this);
  ChangePassBtn->setObjectName(QStringLiteral("ChangePassBtn"));
  OKBtn = new QPushButton(catalogue::caption(Caption::LoginOk), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(catalogue::caption(Caption::LoginCancel), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(OKBtn, &QPushButton::clicked, this, &TPassForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TPassForm::CancelBtnClick);
  connect(ChangePassBtn, &QPushButton::clicked, this, &TPassForm::ChangePassBtnClick);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  // Ties the window to the size its layout asks for, so it can't be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(PassLabel);
  layout->addWidget(PassEdit);
  layout->addWidget(ChangePassBtn);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  const auth::LoadedPassword loaded = auth::loadStoredPassword(settings::initialPassword());
  storedPassword_ = loaded.stored;
  // A failed write is reported but doesn't stop the login: storedPassword_ is already set and
  // serves for this run.
  if (loaded.writeFailed) showError(catalogue::message(catalogue::Message::RegistryWriteError));
}

void TPassForm::OKBtnClick() {
  if (auth::loginCheck(PassEdit->text(), storedPassword_)) {
    // Set before accept(), which ends the modal loop, so the code waiting on the window finds the
    // login in place.
    login_.setLoggedIn(true);
    PassEdit->clear();
    accept();
    return;
  }
  // A wrong password leaves the window open, with the field emptied and focused for another try.
  showError(catalogue::message(catalogue::Message::WrongPassword));
  PassEdit->clear();
  PassEdit->setFocus();
}

void TPassForm::CancelBtnClick() { reject(); }

void TPassForm::reject() {
  login_.setLoggedIn(false);
  PassEdit->clear();
  QDialog::reject();
}

// exchangedPassword works both ways: it carries the stored password in and, when the window is
// accepted, the new one out. Cancelling stores nothing, and with no change window set the click
// only returns the focus.
void TPassForm::ChangePassBtnClick() {
  if (changeWindow_ != nullptr) {
    changeWindow_->exchangedPassword = storedPassword_;
    if (changeWindow_->exec() == QDialog::Accepted) {
      try {
        // In force at once, even when it cannot be written.
        const auth::ChangedPassword changed = auth::storeNewPassword(changeWindow_->exchangedPassword);
        storedPassword_ = changed.stored;
        if (changed.written)
          showInformation(catalogue::message(catalogue::Message::PasswordChanged));
        else
          showError(catalogue::message(catalogue::Message::RegistryWriteError));
      } catch (const std::bad_alloc&) {
        // When storeNewPassword() runs out of memory, the assignment is never reached and the old
        // password stays in force.
        showError(catalogue::message(catalogue::Message::MemoryAllocError));
      }
    }
    // Neither the stored nor the new password lingers in the other window.
    changeWindow_->exchangedPassword.clear();
  }
  PassEdit->setFocus();
}

// Centres the window on each show, title bar included, in the screen area free of taskbars. A
// frame of 320 x 200 in an area of 1920 x 1040 at (0, 0) goes to (800, 420). With no screen found,
// the position is left alone.
void TPassForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  PassEdit->setFocus();
}
