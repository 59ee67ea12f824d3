/*
 * Checks the message boxes through ScriptedDialogs, which records each box and gives prepared
 * answers. The show and ask functions are not handed the object: they reach whichever
 * implementation is installed at the time.
 */
#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"

TEST(Dialogs, EachKindOfBoxCarriesItsCatalogueCaption) {
  ScriptedDialogs d;
  showError(QStringLiteral("e"));
  showWarning(QStringLiteral("w"));
  showInformation(QStringLiteral("i"));
  showSummary(QStringLiteral("s"));
  d.answerNext(true);
  EXPECT_TRUE(askQuestion(QStringLiteral("q")));
  d.answerNext(false);
  EXPECT_FALSE(askQuestion(QStringLiteral("q2")));

  ASSERT_EQ(d.boxes().size(), 6);
  const QStringList captions = {QStringLiteral("Błąd"),       QStringLiteral("Ostrzeżenie"),
                                QStringLiteral("Informacja"), QStringLiteral("Informacja"),
                                QStringLiteral("Pytanie"),    QStringLiteral("Pytanie")};
  // Information and Summary share the caption "Informacja", so only the kind tells them apart.
  const BoxKind kinds[] = {BoxKind::Error,   BoxKind::Warning,  BoxKind::Information,
                           BoxKind::Summary, BoxKind::Question, BoxKind::Question};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.boxes()[i].caption, captions[i]) << i;
    EXPECT_EQ(d.boxes()[i].kind, kinds[i]) << i;
  }
}

// No ScriptedDialogs is alive here, so there is nobody to ask.
TEST(Dialogs, WithoutAnInstalledImplementationQuestionsAnswerNo) { EXPECT_FALSE(askQuestion(QStringLiteral("q"))); }

TEST(Dialogs, AQuestionThatDeletesHasNoAsItsDefault) {
  ScriptedDialogs d;
  // Answers are queued before the questions and used up in turn. The recorded default does not
  // depend on them: the first question defaults to Yes though answered no.
  d.answerNext(false);
  d.answerNext(false);
  askQuestion(QStringLiteral("zakończyć?"));
  askDeleteQuestion(QStringLiteral("usunąć?"));
  showError(QStringLiteral("e"));
  ASSERT_EQ(d.boxes().size(), 3);
  EXPECT_EQ(d.boxes()[0].defaultAnswer, BoxAnswer::Yes);
  EXPECT_EQ(d.boxes()[1].defaultAnswer, BoxAnswer::No);
  EXPECT_EQ(d.boxes()[2].defaultAnswer, BoxAnswer::Ok);
}
