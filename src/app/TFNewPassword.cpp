/*
 * Leads the user through a password change in three stages. The event filter hands Enter typed in
 * an edit to that edit's key handler; the first two handlers lock their own edit and open the next
 * one once its text is accepted, and the third ends the window. exchangedPassword carries data
 * both ways: the stored password has to be in it before the window is shown, and acceptWith puts
 * the new one there. accept() and reject() both end in done(), which empties the edits and goes
 * back to stage one, so one window can be shown repeatedly.
 */
#include "TFNewPassword.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "PasswordEdit.h"
#include "access/PasswordHash.h"
#include "shell/Dialogs.h"

namespace {

// Compared with QString::size(), so it counts UTF-16 units. The message in PasswordKeyDown spells
// out the 3 itself and has to change together with this value.
constexpr int kMinimumLength = 3;
constexpr int kEditWidth = 220;

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QString utf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

}  // namespace

TFNewPassword::TFNewPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FNewPassword"));
  setWindowTitle(utf8(u8"Wprowadzanie nowego hasła"));

  auto makeLabel = [this](const char* name, const char8_t* text) {
    auto* label = new QLabel(utf8(text), this);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  auto makeEdit = [this](const char* name) {
    auto* edit = new PasswordEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(kEditWidth);
    // Lets eventFilter see the edit's key presses first; without it a typed Enter would not start
    // a stage.
    edit->installEventFilter(this);
    return edit;
  };
  Label3 = makeLabel("Label3", u8"Podaj aktualne hasło");
  CurrentPassword = makeEdit("CurrentPassword");
  Label1 = makeLabel("Label1", u8"Wprowadź nowe hasło");
  Password = makeEdit("Password");
  Label2 = makeLabel("Label2", u8"Potwierdź nowe hasło");
  Password2 = makeEdit("Password2");
  Label3->setBuddy(CurrentPassword);
  Label1->setBuddy(Password);
  Label2->setBuddy(Password2);

  CancelBtn = new QPushButton(utf8(u8"Anuluj"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  OKBtn = new QPushButton(utf8(u8"OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  // Neither button is pressed by Enter or Esc typed in an edit.
  CancelBtn->setAutoDefault(false);
  OKBtn->setAutoDefault(false);
  connect(CancelBtn, &QPushButton::clicked, this, &TFNewPassword::CancelBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TFNewPassword::OKBtnClick);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  buttons->addWidget(OKBtn);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(Label3);
  layout->addWidget(CurrentPassword);
  layout->addSpacing(6);
  layout->addWidget(Label1);
  layout->addWidget(Password);
  layout->addSpacing(6);
  layout->addWidget(Label2);
  layout->addWidget(Password2);
  layout->addSpacing(10);
  layout->addLayout(buttons);

  setTabOrder(CurrentPassword, Password);
  setTabOrder(Password, Password2);
  setTabOrder(Password2, CancelBtn);
  setTabOrder(CancelBtn, OKBtn);

  // The later stages start closed, the same state FormClose restores after an ending.
  Password->setLocked(true);
  Password2->setLocked(true);
  CurrentPassword->setFocus();
}

void TFNewPassword::CurrentPasswordKeyDown(int key) {
  // A locked edit holds a confirmed stage (or nothing yet); Enter there must
  // not run its stage again.
  if (!isEnter(key) || CurrentPassword->isLocked()) return;
  if (!auth::loginCheck(CurrentPassword->text(), exchangedPassword)) {
    showError(utf8(u8"Musisz prawidłowo podać aktualne hasło!"));
    CurrentPassword->clear();
    return;
  }
  CurrentPassword->setLocked(true);
  Password->setFocus();
  Password->setLocked(false);
}

// Stage two. A text of 2 characters is refused, one of 3 goes on. The edit is locked on success so
// that the text Password2 is compared with cannot change under it.
void TFNewPassword::PasswordKeyDown(int key) {
  if (!isEnter(key) || Password->isLocked()) return;
  if (Password->text().size() < kMinimumLength) {
    showError(utf8(u8"Hasło musi zawierać nie mniej niż 3 znaki!"));
    Password->clear();
    return;
  }
  Password->setLocked(true);
  Password2->setFocus();
  Password2->setLocked(false);
}

void TFNewPassword::Password2KeyDown(int key) {
  if (!isEnter(key) || Password2->isLocked()) return;
  // A mismatch goes back to stage two and not to stage one: both new texts are dropped, while the
  // current password stays confirmed and locked.
  if (Password2->text() != Password->text()) {
    showError(utf8(u8"Błędne powtwierdzenie hasła! Spróbuj jeszcze raz."));
    Password2->clear();
    Password2->setLocked(true);
    Password->setFocus();
    Password->clear();
    Password->setLocked(false);
    return;
  }
  acceptWith(Password->text());
}

// Ends the window by mouse, without an Enter in the last edit. loginCheck is not run here, so this
// relies on Password2 being opened only after stages one and two. Texts that are too short or
// differ close the window as a cancel, with no message: "abc" and "abd" end in reject().
void TFNewPassword::OKBtnClick() {
  if (accepted_) {
    accept();
    return;
  }
  const QString fresh = Password->text();
  if (!CurrentPassword->text().isEmpty() && fresh.size() >= kMinimumLength &&
      Password2->text().size() >= kMinimumLength && fresh == Password2->text()) {
    acceptWith(fresh);
    return;
  }
  reject();
}

void TFNewPassword::CancelBtnClick() { reject(); }

// exchangedPassword has to be set before accept(), because accept() runs done(), which clears the
// edits and accepted_.
void TFNewPassword::acceptWith(const QString& newPassword) {
  exchangedPassword = newPassword;
  accepted_ = true;
  accept();
}

void TFNewPassword::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TFNewPassword::FormClose() {
  Password->clear();
  Password->setLocked(true);
  Password2->clear();
  Password2->setLocked(true);
  CurrentPassword->clear();
  CurrentPassword->setLocked(false);
  CurrentPassword->setFocus();
  accepted_ = false;
}

bool TFNewPassword::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter is consumed here, so it reaches neither the edit nor the dialog. Comparing with
    // watched and not with the focused widget keeps one press to one stage, although a handler
    // moves the focus on.
    if (isEnter(key)) {
      if (watched == CurrentPassword) CurrentPasswordKeyDown(key);
      if (watched == Password) PasswordKeyDown(key);
      if (watched == Password2) Password2KeyDown(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFNewPassword::keyPressEvent(QKeyEvent* event) {
  // The window has no cancel button: Esc does not close it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFNewPassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    // The frame rectangle includes the title bar, and move() also places the frame, so the whole
    // window is centred in the part of the screen left free by panels.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  CurrentPassword->setFocus();
}
