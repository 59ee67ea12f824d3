/*
 * Checks which children school::findReferrals lists and how the list comes out as CSV and as
 * printed pages. Before each test the fixture writes a fresh database, which a read-only TDM then
 * opens; a test that adds a child has to close that connection and open a new one. The lists come
 * from the five known children, or are built by hand where the layout alone matters.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "SchoolFixture.h"
#include "db/TDM.h"
#include "school/Referrals.h"
#include "support/TestEnvironment.h"

namespace {

class ReferralsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSchoolFixture(path);
    dm = std::make_unique<TDM>(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  }
  // The order of these members matters: path is built from env.root(), so env has to come first,
  // and dm, declared last, is closed before the environment goes.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<TDM> dm;
};

}  // namespace

// AA01 is listed for hearing result 2, the latest, and not for the clean result 1. Clean results
// such as AA01's vision and CC03's speech give no line, nor do DD04, who has no result, and EE05,
// with nothing tested. CC03's hearing is listed because its empty Kalib makes it unreadable.
TEST_F(ReferralsTest, CsvOfTheLatestResultsWithAFindingOrUnreadable) {
  const QList<school::Referral> list = school::findReferrals(dm->connection(), {});
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(school::writeReferralsCsv(list, out));
  const QString expected = QString::fromUtf16(
      u"Id,Imię,Nazwisko,PESEL,Szkoła,Numer szkoły,Kod,Data badania,System,Nr,Wynik\r\n"
      u"AA01,Anna,Nowak,95010112345,szkoła podstawowa,12,30-001,2005-03-10,słuch,2,"
      u"test tonalny: na pewno ma problemy ze słuchem\r\n"
      u"AA01,Anna,Nowak,95010112345,szkoła podstawowa,12,30-001,2005-03-01,mowa,1,Ocena artykulacji: niepoprawna\r\n"
      u"BB02,Bartek,Kowalski,95020212345,szkoła podstawowa,12,30-001,2005-03-02,słuch,1,"
      u"test słowny ilustrowany: może mieć problemy ze słuchem\r\n"
      u"BB02,Bartek,Kowalski,95020212345,szkoła podstawowa,12,30-001,2005-03-02,wzrok,1,"
      u"test różnicowania kontrastu: oko prawe nieprawidłowy; "
      u"test widzenia barwnego: poważniejsze problemy ze wzrokiem; test widzenia stereoskopowego: plansza 2 źle\r\n"
      u"CC03,Celina,O'Hara,96030312345,gimnazjum,3,40-100,2005-04-01,słuch,1,"
      u"nieczytelny wynik: Nie można przygotować raportu: pole Kalib jest puste.\r\n");
  // The byte order mark is checked on the raw bytes and its three bytes cut off, so that the
  // comparison below sees the text alone.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), expected);
}

// A code the report's tables do not know leaves the child to look at, never passed over.
TEST_F(ReferralsTest, ACodeOutsideTheTablesIsListedAsUnreadable) {
  // The reading connection is closed before the helper writes to the same file, and a new one is
  // opened for the search.
  dm.reset();
  addChildOfUnknownCodes(path);
  dm = std::make_unique<TDM>(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  school::Choice choice;
  // No other child of the fixture goes to a school numbered 7, so this choice leaves FF06 alone.
  choice.szkolaNr = 7;
  const QList<school::Referral> list = school::findReferrals(dm->connection(), choice);
  QStringList rows;
  for (const school::Referral& r : list)
    rows << r.person.Id + QLatin1Char(' ') + school::systemWord(r.system) + QStringLiteral(": ") + r.findingText();
  // The message quotes the whole stored value: in "11911" the third part is the unknown one, yet
  // all five digits are shown.
  EXPECT_EQ(rows,
            (QStringList{
                QStringLiteral("FF06 słuch: nieczytelny wynik: wartość spoza tabel raportu w polu BID_X: „7”"),
                QStringLiteral("FF06 wzrok: nieczytelny wynik: wartość spoza tabel raportu w polu Anaglif: „8”"),
                QStringLiteral("FF06 mowa: nieczytelny wynik: wartość spoza tabel raportu w polu Wyniki: „11911”"),
            }));
  for (const school::Referral& r : list) EXPECT_TRUE(r.unreadable);
}

// BB02's school kind is stored as "p" and must still be found by "P". Of the other "P" children,
// AA01 has clean vision and EE05 was not tested, which leaves BB02 with three findings.
TEST_F(ReferralsTest, ChosenChildrenAndSystemsOnly) {
  school::Choice choice;
  choice.szkola = QStringLiteral("P");
  const QList<school::Referral> list = school::findReferrals(dm->connection(), choice, {school::System::Vision});
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].person.Id, QStringLiteral("BB02"));
  EXPECT_EQ(list[0].words.size(), 3);
}

// A cell starting with "=", "@" or "+" gets an apostrophe in front, so that a spreadsheet does not
// calculate it, while the plain number "-1" stays as it is. The finding also holds a comma, so it
// is quoted as well, with the apostrophe inside the quotes.
TEST_F(ReferralsTest, AFormulaIsWrittenAsText) {
  school::Referral r;
  r.person.Id = QStringLiteral("X");
  r.person.Nazwisko = QStringLiteral("=SUM(A1)");
  r.person.Imie = QStringLiteral("-1");
  r.person.Kod = QStringLiteral("@x");
  r.words = QStringList{QStringLiteral("+a, b")};
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(school::writeReferralsCsv({r}, out));
  EXPECT_TRUE(bytes.endsWith("\r\nX,-1,'=SUM(A1),,,0,'@x,,słuch,0,\"'+a, b\"\r\n")) << bytes.toStdString();
}

// The findings belong to two schools, so there are two pages: AA01 and BB02 share the first
// although their school kinds differ in case. EE05's school, with the code 30-002, has no finding
// and gets no page.
TEST_F(ReferralsTest, APrintedPagePerSchool) {
  const QList<reports::ReportPage> pages = school::referralPages(school::findReferrals(dm->connection(), {}));
  ASSERT_EQ(pages.size(), 2);
  const auto textsOf = [](const reports::ReportPage& p) {
    QStringList t;
    for (const reports::ReportText& x : p.texts()) t << x.text;
    return t;
  };
  const QStringList first = textsOf(pages[0]);
  EXPECT_TRUE(first.contains(QStringLiteral("szkoła podstawowa nr 12, 30-001")));
  EXPECT_TRUE(first.contains(QStringLiteral("Bartek Kowalski")));
  EXPECT_TRUE(first.contains(QStringLiteral("test widzenia stereoskopowego: plansza 2 źle")));
  EXPECT_FALSE(first.contains(QStringLiteral("Celina O'Hara")));
  const QStringList second = textsOf(pages[1]);
  EXPECT_TRUE(second.contains(QStringLiteral("gimnazjum nr 3, 40-100")));
  EXPECT_TRUE(second.contains(QStringLiteral("Celina O'Hara")));

  // A school with more children than a page holds goes on to further pages.
  school::Referral r;
  r.person.Szkola = QStringLiteral("P");
  r.person.SzkolaNr = 1;
  r.words = QStringList{QStringLiteral("a")};
  const QList<school::Referral> many(100, r);
  const QList<reports::ReportPage> long_ = school::referralPages(many);
  ASSERT_GE(long_.size(), 2);
  qsizetype rows = 0;
  for (const reports::ReportPage& p : long_) {
    for (const reports::ReportText& t : p.texts()) {
      EXPECT_LE(t.topLeft.y(), 285.0);
      // The finding "a" stands once in a child's row, so counting it over the pages shows that no
      // child is lost or printed twice where a page ends.
      if (t.text == QStringLiteral("a")) ++rows;
    }
  }
  EXPECT_EQ(rows, 100);
  EXPECT_TRUE(textsOf(long_[1]).contains(QStringLiteral("szkoła podstawowa nr 1 (cd.)")));
}
