/*
 * Drives the new-password window by key presses and clicks, and checks its stages: current
 * password, new password, confirmation. Each test gets a fresh window that is given the hash of
 * "STARE" and shown before the test begins. The tests then look at which edits are locked, where
 * the focus is, which boxes appeared and what exchangedPassword holds at the end. That field
 * carries the stored password in and, after acceptance, the new one out.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <functional>

#include "AccessFixture.h"
#include "PasswordEdit.h"
#include "TFNewPassword.h"
#include "access/PasswordHash.h"
#include "support/ScriptedDialogs.h"

using accesstest::isLocked;
using accesstest::type;
using accesstest::typeAndEnter;

namespace {

QString u(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// The widget Tab moves to from `w`.
QWidget* nextTabStop(QWidget* w) {
  // Widgets that Tab does not stop at, such as labels, are passed over. The chain is a ring, so
  // coming back to `w` ends the search and answers `w` itself.
  QWidget* next = w->nextInFocusChain();
  while (next != w && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  return next;
}

const QString kWrongCurrent = u(u8"Musisz prawidłowo podać aktualne hasło!");
const QString kTooShort = u(u8"Hasło musi zawierać nie mniej niż 3 znaki!");
const QString kMismatch = u(u8"Błędne powtwierdzenie hasła! Spróbuj jeszcze raz.");

class FNewPasswordTest : public ::testing::Test {
 protected:
  // Hashed once for the suite; the tests only read it.
  static void SetUpTestSuite() { storedHash = new QString(auth::hashPassword(QStringLiteral("STARE"))); }
  static void TearDownTestSuite() { delete storedHash; }

  void SetUp() override {
    // Set before show(), as the window checks the current password against it.
    w.exchangedPassword = *storedHash;
    w.show();
  }

  // The state every showing starts in.
  void expectFreshStage() {
    EXPECT_TRUE(w.CurrentPassword->text().isEmpty());
    EXPECT_TRUE(w.Password->text().isEmpty());
    EXPECT_TRUE(w.Password2->text().isEmpty());
    EXPECT_FALSE(isLocked(w.CurrentPassword));
    EXPECT_TRUE(isLocked(w.Password));
    EXPECT_TRUE(isLocked(w.Password2));
  }

  static QString* storedHash;
  // Declared before the window, so it is built first and destroyed last.
  ScriptedDialogs dialogs;
  TFNewPassword w;
};
QString* FNewPasswordTest::storedHash = nullptr;

}  // namespace

TEST_F(FNewPasswordTest, WindowHasItsControlsTextsAndOrder) {
  EXPECT_EQ(w.windowTitle(), u(u8"Wprowadzanie nowego hasła"));
  const std::pair<const char*, QString> labels[] = {{"Label3", u(u8"Podaj aktualne hasło")},
                                                    {"Label1", u(u8"Wprowadź nowe hasło")},
                                                    {"Label2", u(u8"Potwierdź nowe hasło")}};
  for (const auto& [name, text] : labels) {
    auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), text);
  }
  const char* edits[] = {"CurrentPassword", "Password", "Password2"};
  // Each edit must begin below the bottom of the one before: one at y 40 with height 24 puts the
  // next beyond 64. The last bottom is then the limit for the Cancel button.
  int previousBottom = 0;
  for (const char* name : edits) {
    auto* edit = w.findChild<PasswordEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // Asks the style in use for the masking character, so the test sees the asterisk the operator
    // would see.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), QChar(u'*').unicode());
    EXPECT_GT(edit->y(), previousBottom) << name;
    previousBottom = edit->y() + edit->height();
  }
  EXPECT_EQ(nextTabStop(w.CurrentPassword), w.Password);
  EXPECT_EQ(nextTabStop(w.Password), w.Password2);
  auto* cancel = w.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
  auto* ok = w.findChild<QPushButton*>(QStringLiteral("OKBtn"));
  ASSERT_TRUE(cancel && ok);
  EXPECT_EQ(cancel->text(), u(u8"Anuluj"));
  EXPECT_EQ(ok->text(), u(u8"OK"));
  EXPECT_LT(cancel->x(), ok->x());
  EXPECT_GT(cancel->y(), previousBottom);
  // In a QDialog a default or auto-default button is pressed by Enter, which here has to move from
  // one stage to the next.
  EXPECT_FALSE(cancel->isDefault() || cancel->autoDefault() || ok->isDefault() || ok->autoDefault());

  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  // Equal limits mean that the window cannot be resized.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  // A label narrower than its size hint would cut its text.
  for (QLabel* label : w.findChildren<QLabel*>())
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();

  // Locked and unlocked must look different for the lock to show.
  ASSERT_NE(QApplication::palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  expectFreshStage();
}

// One run through the window: a wrong current password, two new passwords that are too short, a
// wrong confirmation and then success. The steps build on each other, so their order matters.
TEST_F(FNewPasswordTest, StagesWalkThroughEveryFailureToANewPassword) {
  typeAndEnter(w.CurrentPassword, QStringLiteral("inne"));
  // Compares the whole list, so it also proves that only one box was shown.
  EXPECT_EQ(dialogs.texts(), QStringList{kWrongCurrent});
  expectFreshStage();

  typeAndEnter(w.CurrentPassword, QStringLiteral("stare"));  // small letters arrive as capitals
  EXPECT_TRUE(isLocked(w.CurrentPassword));
  EXPECT_EQ(w.CurrentPassword->text(), QStringLiteral("STARE"));
  EXPECT_FALSE(isLocked(w.Password));
  EXPECT_TRUE(isLocked(w.Password2));
  EXPECT_EQ(w.focusWidget(), w.Password);

  // Lengths 0 and 2, both under the limit of three; "abc" below is the shortest that passes. A
  // refusal empties the edit and keeps the stage.
  for (const QString& tooShort : {QString(), QStringLiteral("ab")}) {
    typeAndEnter(w.Password, tooShort);
    EXPECT_EQ(dialogs.texts().last(), kTooShort);
    EXPECT_TRUE(w.Password->text().isEmpty());
    EXPECT_FALSE(isLocked(w.Password));
    EXPECT_TRUE(isLocked(w.Password2));
  }

  typeAndEnter(w.Password, QStringLiteral("abc"));
  EXPECT_TRUE(isLocked(w.Password));
  EXPECT_FALSE(isLocked(w.Password2));
  EXPECT_EQ(w.focusWidget(), w.Password2);

  // Differs from "abc" in the last letter only. A mismatch goes back one stage: both new edits are
  // emptied, while the current password stays accepted and locked.
  typeAndEnter(w.Password2, QStringLiteral("abd"));
  EXPECT_EQ(dialogs.texts().last(), kMismatch);
  EXPECT_TRUE(w.Password->text().isEmpty());
  EXPECT_TRUE(w.Password2->text().isEmpty());
  EXPECT_FALSE(isLocked(w.Password));
  EXPECT_TRUE(isLocked(w.Password2));
  EXPECT_TRUE(isLocked(w.CurrentPassword));
  EXPECT_EQ(w.focusWidget(), w.Password);
  EXPECT_TRUE(w.isVisible());

  typeAndEnter(w.Password, QStringLiteral("xyz"));
  typeAndEnter(w.Password2, QStringLiteral("xyz"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // The new password comes out as plain text in capitals, not as a hash.
  EXPECT_EQ(w.exchangedPassword, QStringLiteral("XYZ"));

  // One wrong current password, two short ones and one mismatch make four; the successful end
  // shows none.
  ASSERT_EQ(dialogs.boxes().size(), 4);
  for (const ScriptedDialogs::Box& box : dialogs.boxes()) {
    EXPECT_EQ(box.kind, BoxKind::Error);
    EXPECT_EQ(box.caption, u(u8"Błąd"));
  }

  // Showing the same window again after success must bring back the first stage with nothing left
  // in the edits.
  w.show();
  expectFreshStage();
  EXPECT_EQ(w.focusWidget(), w.CurrentPassword);
}

// How far the operator got before pressing OK or Cancel, and how it ends.
TEST_F(FNewPasswordTest, OkAndCancelEndTheWindowAsTheStagesAllow) {
  // One way through the window: the steps typed, the button pressed and the expected end.
  struct Case {
    const char* what;
    std::function<void(TFNewPassword&)> steps;
    bool pressOk;  // else Cancel
    bool accepted;
    QString newPassword;  // when accepted
  };
  const Case cases[] = {
      {"OK at once", [](TFNewPassword&) {}, true, false, {}},
      {"OK after the current password",
       [](TFNewPassword& w) { typeAndEnter(w.CurrentPassword, QStringLiteral("STARE")); },
       true,
       false,
       {}},
      {"OK with the new password typed but not confirmed",
       [](TFNewPassword& w) {
         typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
         // Without Enter the stage does not move on, so the confirmation is still empty when OK is
         // pressed.
         type(w.Password, QStringLiteral("NOWE"));
       },
       true,
       false,
       {}},
      {"OK with a different confirmation typed",
       [](TFNewPassword& w) {
         typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
         typeAndEnter(w.Password, QStringLiteral("NOWE"));
         type(w.Password2, QStringLiteral("NOWA"));
       },
       true,
       false,
       {}},
      {"OK with the same confirmation typed, no Enter",
       [](TFNewPassword& w) {
         typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
         // Typed small here and large in the confirmation: both arrive as NOWE and so match.
         typeAndEnter(w.Password, QStringLiteral("nowe"));
         type(w.Password2, QStringLiteral("NOWE"));
       },
       true, true, QStringLiteral("NOWE")},
      {"OK with the current password again as the new one",
       [](TFNewPassword& w) {
         typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
         // The old password is allowed as the new one.
         typeAndEnter(w.Password, QStringLiteral("STARE"));
         type(w.Password2, QStringLiteral("STARE"));
       },
       true, true, QStringLiteral("STARE")},
      {"Cancel with everything typed",
       [](TFNewPassword& w) {
         typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
         typeAndEnter(w.Password, QStringLiteral("NOWE"));
         type(w.Password2, QStringLiteral("NOWE"));
       },
       false,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One window serves all cases, and an accepted one leaves the new plain password here, so the
    // hash has to be put back.
    w.exchangedPassword = *storedHash;
    w.show();
    c.steps(w);
    QTest::mouseClick(c.pressOk ? w.OKBtn : w.CancelBtn, Qt::LeftButton);

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected);
    // Unless accepted, the stored hash must come back untouched.
    EXPECT_EQ(w.exchangedPassword, c.accepted ? c.newPassword : *storedHash);
    // OK pressed too early ends like Cancel, without a word, even with a different confirmation
    // typed. The list is kept across the cases, so a box in one case would fail the later ones
    // too.
    EXPECT_TRUE(dialogs.boxes().isEmpty());

    // Each kind of ending, accepted or not, must leave nothing behind for the next showing.
    w.show();
    expectFreshStage();
  }
}

TEST_F(FNewPasswordTest, EnterInALockedEditDoesNothing) {
  // Both new-password edits are empty and equal: Enter there must not set an
  // empty password without the current one.
  QTest::keyClick(w.Password2, Qt::Key_Return);
  QTest::keyClick(w.Password, Qt::Key_Return);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  expectFreshStage();

  typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
  // The edit is locked by now but still holds STARE; Enter must neither show a box nor move the
  // stage, which the last check confirms.
  QTest::keyClick(w.CurrentPassword, Qt::Key_Return);
  type(w.Password2, QStringLiteral("ABC"));  // locked: takes nothing
  EXPECT_TRUE(w.Password2->text().isEmpty());
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_FALSE(isLocked(w.Password));
}

// QDialog closes on Escape by default; this window has to stay open and keep the stage it had
// reached.
TEST_F(FNewPasswordTest, EscapeDoesNotCloseTheWindow) {
  typeAndEnter(w.CurrentPassword, QStringLiteral("STARE"));
  QTest::keyClick(w.Password, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(isLocked(w.Password));
}

// Here the stored password is plain text instead of a hash. "STAR" is only its beginning and must
// be refused, while "stare" arrives as STARE and passes.
TEST_F(FNewPasswordTest, APlainCurrentPasswordIsComparedExactly) {
  w.exchangedPassword = QStringLiteral("STARE");
  typeAndEnter(w.CurrentPassword, QStringLiteral("STAR"));
  EXPECT_EQ(dialogs.texts(), QStringList{kWrongCurrent});
  typeAndEnter(w.CurrentPassword, QStringLiteral("stare"));
  EXPECT_TRUE(isLocked(w.CurrentPassword));
  EXPECT_FALSE(isLocked(w.Password));
}
