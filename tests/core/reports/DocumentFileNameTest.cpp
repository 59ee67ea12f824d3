/*
 * Checks how free text becomes a file name that Windows accepts, first for a single stem and then
 * for the name of a person's report. Both functions are called with plain strings and their
 * results compared, so no file is created.
 */
#include <gtest/gtest.h>

#include "reports/DocumentFileName.h"

using namespace reports;

namespace {

TEST(SafeFileStem, KeepsPolishLettersAndReplacesWhatWindowsForbids) {
  const struct {
    const char16_t* stem;
    const char16_t* safe;
  } cases[] = {
      {u"Łęcka Żaneta", u"Łęcka Żaneta"},
      {u"a<b>c:d\"e/f\\g|h?i*j", u"a_b_c_d_e_f_g_h_i_j"},
      {u"tab\there\nnew\x01line", u"tab here new_line"},
      {u"  kropki na końcu... ", u"kropki na końcu"},
      {u"...", u"zapas"},
      {u"", u"zapas"},
      {u"a    b", u"a b"},
      {u"CON", u"CON_"},
      {u"nul", u"nul_"},
      {u"com1", u"com1_"},
      {u"LPT9.raport", u"LPT9_.raport"},
      {u"CONSOLE", u"CONSOLE"},
      {u"COMA", u"COMA"},
      {u"../../etc/passwd", u"_.._etc_passwd"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safeFileStem(QString::fromUtf16(c.stem), QStringLiteral("zapas")), QString::fromUtf16(c.safe))
        << QString::fromUtf16(c.stem).toStdString();
}

TEST(SafeFileStem, LongStemIsCutWithoutSplittingALetterOrEndingInASpace) {
  const QString stem = QString(99, QLatin1Char('a')) + QStringLiteral(" bbb");
  // The stem has 103 characters. Cut at 100 it would end in the space, which is dropped too,
  // leaving 99.
  EXPECT_EQ(safeFileStem(stem, QString()), QString(99, QLatin1Char('a')));
  // The emoji takes two UTF-16 units, 101 in all, so a plain cut at 100 would leave half of it.
  const QString emoji = QString(99, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600");
  const QString cut = safeFileStem(emoji, QString());
  EXPECT_LE(cut.size(), 100);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(PersonReportFileName, NamesThePersonTheSystemAndTheDay) {
  const struct {
    const char16_t *surname, *first, *program, *day, *name;
  } cases[] = {
      {u"Łęcka", u"Żaneta", u"Audimo", u"2005-03-01", u"Łęcka Żaneta Audimo 2005-03-01.pdf"},
      {u"Nowak", u"Jan", u"Visimo", u"2005-04-01", u"Nowak Jan Visimo 2005-04-01.pdf"},
      {u"Kowalska-Wąs", u"Ola", u"Fonimo", u"2006-11-30", u"Kowalska-Wąs Ola Fonimo 2006-11-30.pdf"},
      {u"O'Brien/Kot", u"A?", u"Audimo", u"2005-03-01", u"O'Brien_Kot A_ Audimo 2005-03-01.pdf"},
      {u"", u"", u"Audimo", u"2005-03-01", u"Audimo 2005-03-01.pdf"},
      {u"Nowak", u"Jan", u"Audimo", u"ERROR", u"Nowak Jan Audimo.pdf"},
      {u"CON", u"", u"Audimo", u"", u"CON Audimo.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(personReportFileName(QString::fromUtf16(c.surname), QString::fromUtf16(c.first),
                                   QString::fromUtf16(c.program), QString::fromUtf16(c.day)),
              QString::fromUtf16(c.name))
        << QString::fromUtf16(c.surname).toStdString();
}

}  // namespace
