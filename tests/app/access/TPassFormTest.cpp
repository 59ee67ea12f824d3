/*
 * Drives the login window and its password change window with real key presses and clicks, then
 * checks the login flag, the message boxes shown and the stored value. Building the window already
 * reads the stored password and, where there is none, writes the hashed initial one, so a test
 * prepares the settings before it calls makeForm(). Modal loops are handled by scripts: execWith()
 * runs one inside the login window, a zero timer runs one inside the change window. The login
 * flag, the recorded boxes and the change window belong to the fixture and carry over from one
 * attempt to the next within a test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

#include "AccessFixture.h"
#include "PasswordEdit.h"
#include "Session.h"
#include "TFNewPassword.h"
#include "TPassForm.h"
#include "access/PasswordHash.h"
#include "catalogue/Catalogue.h"
#include "settings/Settings.h"
#include "support/Platform.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

using accesstest::execWith;
using accesstest::programFile;
using accesstest::storedText;
using accesstest::type;
using accesstest::typeAndEnter;
using catalogue::Caption;
using catalogue::Message;

namespace {

class PassFormTest : public ::testing::Test {
 protected:
  // The initial password comes from the installation file; without it the tests have nothing to
  // type, so a missing file ends the test here with the path looked for.
  void SetUp() override {
    const std::optional<QString> shipped = settings::initialPassword();
    ASSERT_TRUE(shipped.has_value()) << "installation file missing: " << settings::installationFile().toStdString();
    initial = *shipped;
  }

  void writeProgramFile(const char* content) const { env.writeProgramSettings(content); }

  // Construction touches the settings, so whatever a test wants stored must be written before this
  // call. The form works with the fixture's login and change window, which outlive it because
  // forms are local to the test bodies.
  std::unique_ptr<TPassForm> makeForm() {
    auto form = std::make_unique<TPassForm>(login);
    form->setChangeWindow(&change);
    return form;
  }

  // Drives the change window opened by "Zmiana hasła": current password, new
  // password and its confirmation, each confirmed with Enter.
  void changePassword(TPassForm& form, const QString& current, const QString& fresh) {
    // Queued before the click, since the click returns only once the change window has closed: the
    // timer fires when that window's own loop turns. The captured references hold because the
    // script runs inside the click.
    QTimer::singleShot(0, &change, [&] {
      typeAndEnter(change.CurrentPassword, current);
      typeAndEnter(change.Password, fresh);
      typeAndEnter(change.Password2, fresh);
      // A refused password leaves the window open; without the reject() the click that opened it
      // would never return. The failure is not fatal, so the script still gets to close the
      // window.
      if (change.isVisible()) {
        ADD_FAILURE() << "the change window stayed open";
        change.reject();
      }
    });
    QTest::mouseClick(form.ChangePassBtn, Qt::LeftButton);
  }

  // Logs in through the window as the operator would: types, presses Enter.
  bool tryLogin(TPassForm& form, const QString& typed) {
    // A refused password leaves the window open, execWith() then rejects it, and the answer is
    // false. True needs all three: accepted, closed by itself and the flag set.
    bool leftOpen = false;
    const int result = execWith(
        form, [&] { typeAndEnter(form.PassEdit, typed); }, &leftOpen);
    return result == QDialog::Accepted && !leftOpen && login.loggedIn();
  }

  // Members are built in this order and destroyed in reverse, so the environment is in place
  // before the login and the windows exist and goes after them.
  TestEnvironment env;
  ScriptedDialogs dialogs;
  QString initial;
  Login login;
  TFNewPassword change;
};

QString msg(Message m) { return catalogue::message(m); }

}  // namespace

TEST_F(PassFormTest, WindowHasItsCatalogueCaptionsAndLayout) {
  auto form = makeForm();
  // Shown first, so that any layout has been applied before positions and widths are compared.
  form->show();
  EXPECT_EQ(form->windowTitle(), catalogue::caption(Caption::LoginTitle));
  EXPECT_EQ(form->PassLabel->text(), catalogue::caption(Caption::PassLabel));
  EXPECT_EQ(form->ChangePassBtn->text(), catalogue::caption(Caption::ChangePass));
  EXPECT_EQ(form->OKBtn->text(), catalogue::caption(Caption::LoginOk));
  EXPECT_EQ(form->CancelBtn->text(), catalogue::caption(Caption::LoginCancel));
  // findChild() goes by object name, so each widget must carry the name of its member.
  for (const char* name : {"PassLabel", "PassEdit", "ChangePassBtn", "OKBtn", "CancelBtn"})
    EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

  EXPECT_TRUE(form->OKBtn->isDefault());
  EXPECT_EQ(form->PassEdit->echoMode(), QLineEdit::Password);
  // Asked with the edit itself as the widget, because a style may answer differently for one edit
  // than for the rest.
  EXPECT_EQ(form->PassEdit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form->PassEdit),
            QChar(u'*').unicode());

  // From top to bottom: label, edit across the window, change button, OK and Cancel side by side.
  EXPECT_LT(form->PassLabel->y(), form->PassEdit->y());
  EXPECT_LT(form->PassEdit->y(), form->ChangePassBtn->y());
  EXPECT_LT(form->ChangePassBtn->y(), form->OKBtn->y());
  EXPECT_EQ(form->OKBtn->y(), form->CancelBtn->y());
  EXPECT_LT(form->OKBtn->x(), form->CancelBtn->x());
  // Over three quarters of the window: at a width of 400 the edit must be wider than 300.
  EXPECT_GT(form->PassEdit->width(), form->width() * 3 / 4);
  EXPECT_GE(form->PassLabel->width(), form->PassLabel->sizeHint().width());

  const Qt::WindowFlags flags = form->windowFlags();
  // One of these bits being set makes the masked value nonzero and fails the check.
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  // Equal limits leave no room to resize the window.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
}

TEST_F(PassFormTest, FirstStartWritesTheHashedInitialPasswordThatLogsIn) {
  // If a key were already there, the checks below would not show that building the window writes
  // it.
  ASSERT_FALSE(settings::programKeyExists());
  auto form = makeForm();

  EXPECT_TRUE(dialogs.boxes().isEmpty());
  const QString stored = storedText();
  EXPECT_TRUE(auth::isHashedForm(stored));
  EXPECT_TRUE(auth::loginCheck(initial, stored));
  const QByteArray written = env.readProgramSettings();
  // An empty file would pass the next check without proving anything.
  ASSERT_FALSE(written.isEmpty());
  EXPECT_FALSE(written.contains(initial.toUtf8()));

  EXPECT_TRUE(tryLogin(*form, initial.toLower()));  // the edit makes capitals of small letters
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(PassFormTest, AnOlderPlainPasswordLogsInByItsExactTextUntilItIsChanged) {
  struct Case {
    const char* what;
    const char* content;
    QString typed;
    bool logsIn;
  };
  // The edit turns "stare" into "STARE" before the comparison: that equals the stored text in the
  // first row but not the small letters of the second.
  const Case cases[] = {
      {"capitals typed in small letters", "[General]\nPASS=STARE\n", QStringLiteral("stare"), true},
      {"stored in small letters: never matched by typing", "[General]\nPASS=stare\n", QStringLiteral("stare"), false},
      {"the initial password does not log in", "[General]\nPASS=STARE\n", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEnvironment caseEnv;
    // The first row logs in; without these resets its flag and its boxes would still be there in
    // the second.
    login.setLoggedIn(false);
    dialogs.clear();
    writeProgramFile(c.content);
    auto form = makeForm();
    // An empty `typed` stands for the initial password, so the third row types that and not an
    // empty text.
    const QString typed = c.typed.isEmpty() ? initial : c.typed;
    EXPECT_EQ(tryLogin(*form, typed), c.logsIn);
    // The whole list is compared: no box at all on success, exactly one on a refusal.
    EXPECT_EQ(dialogs.texts(), c.logsIn ? QStringList() : QStringList{msg(Message::WrongPassword)});
  }

  // After a change the value is the hashed form.
  TestEnvironment caseEnv;
  dialogs.clear();
  writeProgramFile("[General]\nPASS=STARE\n");
  auto form = makeForm();
  changePassword(*form, QStringLiteral("STARE"), QStringLiteral("NOWE"));
  EXPECT_EQ(dialogs.texts(), QStringList{msg(Message::PasswordChanged)});
  EXPECT_TRUE(auth::isHashedForm(storedText()));
  EXPECT_TRUE(auth::loginCheck(QStringLiteral("NOWE"), storedText()));
}

TEST_F(PassFormTest, AWrongPasswordKeepsTheWindowOpenForAnotherTry) {
  auto form = makeForm();
  QStringList editAfterEachTry;
  // Starts as true, so the later check passes only if execWith() has cleared it.
  bool leftOpen = true;
  const int result = execWith(
      *form,
      [&] {
        // A different text, nothing at all, and the right password with one letter too many, which
        // a comparison of the beginning alone would let in.
        for (const QString& wrong : {QStringLiteral("ZLE"), QString(), initial + QLatin1Char('X')}) {
          typeAndEnter(form->PassEdit, wrong);
          editAfterEachTry << form->PassEdit->text();
          EXPECT_TRUE(form->isVisible());
          EXPECT_FALSE(login.loggedIn());
        }
        typeAndEnter(form->PassEdit, initial);
      },
      &leftOpen);

  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(login.loggedIn());
  // Three empty texts: the edit is cleared after each refusal, so the next try does not add to the
  // last.
  EXPECT_EQ(editAfterEachTry, QStringList(3, QString()));
  ASSERT_EQ(dialogs.boxes().size(), 3);
  for (const ScriptedDialogs::Box& box : dialogs.boxes()) {
    EXPECT_EQ(box.kind, BoxKind::Error);
    EXPECT_EQ(box.text, msg(Message::WrongPassword));
  }
}

TEST_F(PassFormTest, CancellingClearsTheLoginFlag) {
  struct Case {
    const char* what;
    std::function<void(TPassForm&)> cancel;
  };
  const Case cases[] = {
      {"Cancel button", [](TPassForm& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); }},
      {"Esc key", [](TPassForm& f) { QTest::keyClick(f.PassEdit, Qt::Key_Escape); }},
  };
  auto form = makeForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set beforehand, or the check below would pass even if cancelling left the flag alone.
    login.setLoggedIn(true);
    bool leftOpen = true;
    const int result = execWith(
        *form,
        [&] {
          // Typed without Enter, so there is text in the edit for the cancel to clear; the same
          // form serves the second case.
          type(form->PassEdit, initial);
          c.cancel(*form);
        },
        &leftOpen);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(login.loggedIn());
    EXPECT_TRUE(form->PassEdit->text().isEmpty());
  }
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(PassFormTest, AChangedPasswordIsWrittenHashedAndNeedsALoginAfterwards) {
  auto form = makeForm();
  changePassword(*form, initial.toLower(), QStringLiteral("nowe"));

  EXPECT_EQ(dialogs.texts(), QStringList{msg(Message::PasswordChanged)});
  EXPECT_EQ(dialogs.boxes().first().kind, BoxKind::Information);
  EXPECT_FALSE(login.loggedIn());
  // The form was never shown here; focusWidget() still names the child that gets the focus once
  // the window is active.
  EXPECT_EQ(form->focusWidget(), form->PassEdit);
  EXPECT_TRUE(change.exchangedPassword.isEmpty());
  EXPECT_TRUE(auth::loginCheck(QStringLiteral("NOWE"), storedText()));

  // The new password is in force at once; the old one no longer is.
  dialogs.clear();
  // Tried on the same form, without building a new one that would read the settings again.
  EXPECT_FALSE(tryLogin(*form, initial));
  EXPECT_TRUE(tryLogin(*form, QStringLiteral("NOWE")));
  EXPECT_EQ(dialogs.texts(), QStringList{msg(Message::WrongPassword)});
}

TEST_F(PassFormTest, ACancelledChangeKeepsTheOldPassword) {
  auto form = makeForm();
  const QString before = storedText();
  QTimer::singleShot(0, &change, [&] {
    typeAndEnter(change.CurrentPassword, initial);
    typeAndEnter(change.Password, QStringLiteral("NOWE"));
    // No reject() follows: this click itself has to close the window, or the click that opened it
    // would not return.
    QTest::mouseClick(change.OKBtn, Qt::LeftButton);  // confirmation still locked
  });
  QTest::mouseClick(form->ChangePassBtn, Qt::LeftButton);

  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_EQ(storedText(), before);
  EXPECT_TRUE(tryLogin(*form, initial));
}

TEST_F(PassFormTest, AChangeThatCannotBeWrittenIsStillInForceForTheRun) {
  SKIP_ON_WINDOWS("a settings file is made unwritable; the registry has no such file");
  auto form = makeForm();
  const QString file = programFile();
  // Building the form has just written this file; it must go first, as a folder cannot be made
  // under the name of an existing file.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));  // a folder where the settings file is expected

  changePassword(*form, initial, QStringLiteral("NOWE"));

  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes().first().kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes().first().text, msg(Message::RegistryWriteError));
  dialogs.clear();
  EXPECT_FALSE(tryLogin(*form, initial));
  EXPECT_TRUE(tryLogin(*form, QStringLiteral("NOWE")));
}

TEST_F(PassFormTest, AMissingKeyThatCannotBeWrittenIsReportedAndTheInitialPasswordServes) {
  SKIP_ON_WINDOWS("a settings file is made unwritable; the registry has no such file");
  // Placed before the form is built, because the missing key is written, and the failure reported,
  // during construction.
  TestEnvironment::writeFile(env.configDir() + QStringLiteral("/Zorvenia"), "a file where a folder is expected");
  auto form = makeForm();
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes().first().kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes().first().text, msg(Message::RegistryWriteError));
  dialogs.clear();
  EXPECT_TRUE(tryLogin(*form, initial));
}

TEST_F(PassFormTest, AnEmptyStoredValueNeverLetsAnEmptyPasswordIn) {
  writeProgramFile("[General]\nPASS=\n");
  auto form = makeForm();
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_TRUE(auth::loginCheck(initial, storedText()));

  EXPECT_FALSE(tryLogin(*form, QString()));
  EXPECT_EQ(dialogs.texts(), QStringList{msg(Message::WrongPassword)});
  EXPECT_TRUE(tryLogin(*form, initial));
}

TEST_F(PassFormTest, AStoredValueThatIsNotTextStopsTheWindowFromBeingCreated) {
  // In an INI file an unquoted comma separates list items, so QSettings reads this as the list
  // "A", "B" and not as one text.
  writeProgramFile("[General]\nPASS=A, B\n");
  EXPECT_THROW(makeForm(), std::runtime_error);
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the test's list is reached
// through this pointer; while it is null, messages are dropped.
QStringList* capturedLog = nullptr;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (capturedLog != nullptr) capturedLog->append(text);
}
}  // namespace

TEST_F(PassFormTest, TheStoredHashNeverReachesABoxTheLogOrTheOutput) {
  QStringList log;
  capturedLog = &log;
  const QtMessageHandler previous = qInstallMessageHandler(captureLog);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();

  QStringList hashes;
  auto form = makeForm();
  hashes << storedText();
  tryLogin(*form, QStringLiteral("ZLE"));
  QTimer::singleShot(0, &change, [&] {
    typeAndEnter(change.CurrentPassword, QStringLiteral("ZLE"));  // "Musisz prawidłowo podać..." box
    typeAndEnter(change.CurrentPassword, initial);
    typeAndEnter(change.Password, QStringLiteral("NOWE"));
    typeAndEnter(change.Password2, QStringLiteral("NOWE"));
  });
  QTest::mouseClick(form->ChangePassBtn, Qt::LeftButton);
  hashes << storedText();
  tryLogin(*form, QStringLiteral("NOWE"));

  // Fetching the captured text also ends the capture, so failures reported from here on are
  // printed again.
  const QString out = QString::fromStdString(testing::internal::GetCapturedStdout()) +
                      QString::fromStdString(testing::internal::GetCapturedStderr()) + log.join(QLatin1Char('\n'));
  // Undone before the assertions below: a failed ASSERT leaves the test at once, and the handler
  // would go on writing to a list that no longer exists.
  qInstallMessageHandler(previous);
  capturedLog = nullptr;

  ASSERT_EQ(dialogs.boxes().size(), 3);  // wrong password, wrong current password, changed
  ASSERT_TRUE(auth::isHashedForm(hashes[0]) && auth::isHashedForm(hashes[1]));
  // Two different hashes show that the change was stored and that both values, old and new, are
  // searched for.
  ASSERT_NE(hashes[0], hashes[1]);
  for (const QString& hash : hashes) {
    // Fields count from 0, so "a$b$c$d$e$f" gives "e$f".
    const QString salted = hash.section(QLatin1Char('$'), 4);  // salt and hash, without the parameters
    // Every text contains the empty string, so an empty part would make the checks below fail for
    // the wrong reason.
    ASSERT_FALSE(salted.isEmpty());
    for (const ScriptedDialogs::Box& box : dialogs.boxes()) {
      EXPECT_FALSE(box.text.contains(salted));
      EXPECT_FALSE(box.caption.contains(salted));
    }
    EXPECT_FALSE(out.contains(salted));
  }
}
