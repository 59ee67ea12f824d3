/*
 * Supplies the records and page comparisons shared by the report tests. The tests quote the words
 * and numbers these records lead to, so changing a value here changes what they must expect. The
 * two comparison helpers walk through one page and look up the same names on the other.
 */
#include "ReportFixtures.h"

#include <gtest/gtest.h>

TPerson samplePerson() {
  TPerson p;
  p.Id = QStringLiteral("P1");
  // Polish letters at the start and inside the names show a wrong encoding in the finished page.
  p.Imie = QStringLiteral("Żaneta");
  p.Nazwisko = QStringLiteral("Łęcka-Ślązak");
  p.PESEL = QStringLiteral("95061512345");
  p.Wojewodztwo = QStringLiteral("d");
  p.Plec = QStringLiteral("k");
  p.Szkola = QStringLiteral("L");
  p.SzkolaNr = 12;
  p.Kod = QStringLiteral("50-123");
  p.Zamieszkanie = QStringLiteral("0");
  p.Ocena = QStringLiteral("5");
  p.Powtarza = QStringLiteral("Nie");
  // Three different counters, so a report that takes the wrong one shows a wrong number.
  p.S = 3;
  p.W = 4;
  p.M = 5;
  return p;
}

TPerson strangePerson() {
  TPerson p;
  p.Imie = QStringLiteral("Jan");
  p.Nazwisko = QStringLiteral("Kowal");
  p.PESEL = QStringLiteral("00000");
  p.Wojewodztwo = QStringLiteral("M");
  p.Plec = QStringLiteral("KK");
  p.Szkola = QStringLiteral("X");
  p.SzkolaNr = 0;
  p.Kod = QString();
  p.Zamieszkanie = QStringLiteral("7");
  p.Ocena = QStringLiteral("0");
  p.Powtarza = QStringLiteral("Q");
  p.S = 1;
  p.W = 1;
  p.M = 1;
  return p;
}

TAudimo sampleAudimo() {
  TAudimo a;
  a.Nr = 2;
  a.SID = QStringLiteral("3");
  // Lower case here and capitals in the other answers, so a fill meets both.
  a.Pyt1 = QStringLiteral("c");
  a.Pyt2 = QStringLiteral("A");
  a.Pyt3 = QStringLiteral("B");
  a.Pyt4 = QStringLiteral("C");
  a.Pyt5 = QStringLiteral("A");
  a.Pyt6 = QStringLiteral("C");
  // Neither score is a whole number, so a report showing whole percents has to round; 82.5 lies
  // exactly on the half.
  a.TestWord = 82.5F;
  a.TestIlustr = 66.7F;
  a.BID_X = QStringLiteral("0");
  a.BID_Y = QStringLiteral("1");
  a.BID_Z = QStringLiteral("3");
  a.Kalib = QStringLiteral("1");
  a.DataBad = QStringLiteral("2005-03-07");
  return a;
}

TVisimo sampleVisimo() {
  TVisimo v;
  v.Nr = 1;
  v.SID = QStringLiteral("7");
  v.Pyt1 = QStringLiteral("A");
  v.Pyt2 = QStringLiteral("A");
  v.Pyt3 = QStringLiteral("B");
  v.Pyt4 = QStringLiteral("C");
  v.Pyt5 = QStringLiteral("a");
  v.Pyt6 = QStringLiteral("B");
  v.Kontrast = QStringLiteral("47435743");
  v.Dalton = QStringLiteral("x32");
  v.Anaglif = QStringLiteral("5");
  v.DataBad = QStringLiteral("2005-04-01");
  return v;
}

TFonimo sampleFonimo() {
  TFonimo f;
  f.Nr = 4;
  f.SID = QStringLiteral("2");
  const QString answers = QStringLiteral("0120110212");
  QString* fields[] = {&f.Pyt1, &f.Pyt2, &f.Pyt3, &f.Pyt4, &f.Pyt5, &f.Pyt6, &f.Pyt7, &f.Pyt8, &f.Pyt9, &f.Pyt10};
  // Character i goes to question i + 1, one character each.
  for (int i = 0; i < 10; ++i) *fields[i] = answers.mid(i, 1);
  // Overrides the last digit, 2, so the answers are 0 1 2 0 1 1 0 2 1 1.
  f.Pyt10 = QStringLiteral("1");
  f.Wyniki = QStringLiteral("01201");
  f.DataBad = QStringLiteral("2005-05-02");
  return f;
}

void expectSamePage(const reports::ReportPage& actual, const reports::ReportPage& expected) {
  // The loop visits only the expected names, so equal counts are needed to notice an additional
  // text on the actual page.
  ASSERT_EQ(actual.texts().size(), expected.texts().size());
  for (const reports::ReportText& e : expected.texts()) {
    EXPECT_EQ(actual.text(e.name), e.text) << e.name.toStdString();
    EXPECT_EQ(actual.color(e.name), e.color) << e.name.toStdString();
  }
}

QStringList changedTexts(const reports::ReportPage& before, const reports::ReportPage& after) {
  QStringList names;
  // Names come in the order of the later page. Colours are not compared, so a line that only
  // turned grey is not listed.
  for (const reports::ReportText& t : after.texts())
    if (before.text(t.name) != t.text) names << t.name;
  return names;
}
