/*
 * Checks the file name built from a base text and a choice: the fields that are set follow the
 * base in a fixed order, separated by spaces, with the days last. Unset fields add nothing, so an
 * empty choice gives just the base and .pdf.
 */
#include <gtest/gtest.h>

#include "school/ChoiceFileName.h"

using namespace school;

namespace {

TEST(ChoiceFileName, NamesTheSchoolAndTheDaysChosen) {
  const auto choice = [](const QString& szkola, std::optional<int> nr, const QString& kod, const QString& woj,
                         QDate from, QDate to) {
    Choice c;
    c.szkola = szkola;
    c.szkolaNr = nr;
    c.kod = kod;
    c.wojewodztwo = woj;
    c.from = from;
    c.to = to;
    return c;
  };
  // A slash in the postal code would split the path, so 90/001 is expected as 90_001.
  const struct {
    Choice choice;
    QString name;
  } cases[] = {
      {Choice{}, QStringLiteral("Wyniki badań.pdf")},
      {choice(QStringLiteral("P"), 3, {}, {}, {}, {}), QStringLiteral("Wyniki badań P 3.pdf")},
      {choice(QStringLiteral("G"), 12, QStringLiteral("90-001"), QStringLiteral("e"), {}, {}),
       QStringLiteral("Wyniki badań G 12 90-001 e.pdf")},
      {choice({}, std::nullopt, {}, {}, QDate(2005, 3, 1), QDate(2005, 4, 1)),
       QStringLiteral("Wyniki badań od 2005-03-01 do 2005-04-01.pdf")},
      {choice(QStringLiteral("szkoła podstawowa"), std::nullopt, QStringLiteral("90/001"), {}, {}, QDate(2006, 1, 2)),
       QStringLiteral("Wyniki badań szkoła podstawowa 90_001 do 2006-01-02.pdf")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choiceFileName(QStringLiteral("Wyniki badań"), c.choice), c.name) << c.name.toStdString();
}

}  // namespace
