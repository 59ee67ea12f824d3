// Qt's own words are Polish in every program of Orbanta.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "catalogue/QtPolish.h"

namespace {

TEST(QtPolish, QtsOwnWordsArePolishWhileInstalled) {
  const QString english = QStringLiteral("Unknown error");
  {
    // The translation lasts as long as this pointer, so the inner block must end before the
    // English text is checked again.
    const std::unique_ptr<QTranslator> polish = catalogue::installQtPolish();
    ASSERT_NE(polish, nullptr) << "Qt's Polish translation (qtbase_pl.qm) is missing";
    // Context and source text together form the lookup key.
    EXPECT_EQ(QCoreApplication::translate("QIODevice", "Unknown error"), QStringLiteral("Nieznany błąd"));
  }
  EXPECT_EQ(QCoreApplication::translate("QIODevice", "Unknown error"), english);
}

}  // namespace
