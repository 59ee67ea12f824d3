// The program's own boxes: Enter presses the button a question names as its default.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtDialogs.h"

namespace {

// Runs once per possible default, so an answer that ignored the argument would fail in one of the
// two rounds.
TEST(QtDialogsBoxes, EnterAnswersAQuestionWithItsDefault) {
  const struct {
    BoxAnswer defaultAnswer;
    QMessageBox::StandardButton button;
  } cases[] = {{BoxAnswer::Yes, QMessageBox::Yes}, {BoxAnswer::No, QMessageBox::No}};
  QtDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button == QMessageBox::Yes ? "Yes" : "No");
    bool defaultIsAsked = false;
    // Queued before showBox(), which blocks until the box is answered; the lambda runs in the
    // box's own loop.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      defaultIsAsked = box->defaultButton() == box->button(c.button);
      // The key goes to the box, not to a button, so the box itself has to pass Enter on to its
      // default.
      QTest::keyClick(box, Qt::Key_Return);
    });
    const BoxAnswer answer =
        dialogs.showBox(BoxKind::Question, QStringLiteral("Pytanie"), QStringLiteral("Czy usunąć?"), c.defaultAnswer);
    EXPECT_TRUE(defaultIsAsked);
    EXPECT_EQ(answer, c.defaultAnswer);
  }
}

}  // namespace
