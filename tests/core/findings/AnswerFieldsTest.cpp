#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "core/reports/ReportFixtures.h"
#include "core/results/RecordMap.h"
#include "db/Schema.h"
#include "findings/Judge.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "results/AnswerFields.h"
#include "results/Parsers.h"

// The survey answers are listed once, as the "Pyt" fields of each record's
// field table; the parser, the table definition, the report page and the
// judge all take them from there. Here each of them is held against what the
// survey asks, stated apart: the n-th answer of a line goes to the member
// Pyt<n> and to no other field, the table has a column "Pyt<n>" where the
// field table puts it, the page shows it in "Pyt<n>Label" and has no label
// past the last, and an empty answer is named "Pyt<n>" by the judge and by
// the page alike.

namespace {

template <class Record>
struct AnswerCase {
  screening::System system;
  bool (*parse)(TPerson&, Record&, const QString&);
  const char16_t* line;                    // a well-formed line
  const char16_t* beforeAnswers;           // the text just before its first answer
  std::vector<QString Record::*> members;  // Pyt1, Pyt2, ... as the survey asks them
  Record (*sample)();                      // a result whose page is filled
  findings::Judgement (*judge)(const TPerson&, const Record&);
  const char* codes;  // two answer codes every question reads
};

QString answerName(std::size_t n) { return QStringLiteral("Pyt%1").arg(n); }

// A code of `codes` other than `current`.
QString otherCode(const char* codes, const QString& current) {
  const QString first = QString(QLatin1Char(codes[0]));
  return current.compare(first, Qt::CaseInsensitive) == 0 ? QString(QLatin1Char(codes[1])) : first;
}

template <class Form, class Record>
QString fillError(Form& form, const TPerson& person, const Record& result) {
  try {
    form.FillReport(&person, &result);
  } catch (const ReportFillError& e) {
    return e.field();
  }
  return {};
}

template <class Record>
void expectTableAgrees(const AnswerCase<Record>& c) {
  QStringList expected;
  for (std::size_t n = 1; n <= c.members.size(); ++n) expected << answerName(n);
  QStringList listed;
  for (const RecordField<Record>& f : survey::fields<Record>()) listed << QLatin1String(f.name);
  EXPECT_EQ(listed, expected);

  const TableDef& def = schema::results(c.system);
  QStringList columns;
  for (const QString& f : def.fields)
    if (f.startsWith(QLatin1String("Pyt"))) columns << f;
  EXPECT_EQ(columns, expected);
  for (const RecordField<Record>& f : survey::fields<Record>())
    EXPECT_EQ(def.fields.indexOf(QLatin1String(f.name)), f.column) << f.name;
}

// The line with its n-th answer (from 1) changed to another code.
template <class Record>
QString withAnswerChanged(const AnswerCase<Record>& c, std::size_t n) {
  QString line = QString::fromUtf16(c.line);
  const QString before = QString::fromUtf16(c.beforeAnswers);
  EXPECT_EQ(line.count(before), 1);
  const qsizetype at = line.indexOf(before) + before.size() + 2 * static_cast<qsizetype>(n - 1);
  line[at] = otherCode(c.codes, line.mid(at, 1)).at(0);
  return line;
}

template <class Record>
void expectParserAgrees(const AnswerCase<Record>& c, std::size_t n) {
  TPerson person;
  Record example;
  ASSERT_TRUE(c.parse(person, example, QString::fromUtf16(c.line)));
  TPerson changedPerson;
  Record changed;
  ASSERT_TRUE(c.parse(changedPerson, changed, withAnswerChanged(c, n)));
  for (std::size_t m = 1; m <= c.members.size(); ++m)
    EXPECT_EQ(changed.*c.members[m - 1] == example.*c.members[m - 1], m != n) << "member Pyt" << m;
  // Stored, shown and exported by the field table's names: only "Pyt<n>" differs.
  std::vector<std::string> differing;
  const FieldMap a = fieldMap(person, example), b = fieldMap(changedPerson, changed);
  for (const auto& [name, value] : a)
    if (b.at(name) != value) differing.push_back(name);
  EXPECT_EQ(differing, std::vector<std::string>{answerName(n).toStdString()});
}

template <class Form, class Record>
void expectPageAndJudgeAgree(const AnswerCase<Record>& c, std::size_t n) {
  const QString name = answerName(n);
  const TPerson person = samplePerson();
  Form form;
  ASSERT_EQ(fillError(form, person, c.sample()), QString());
  const reports::ReportPage before = form.page();

  Record other = c.sample();
  other.*c.members[n - 1] = otherCode(c.codes, other.*c.members[n - 1]);
  ASSERT_EQ(fillError(form, person, other), QString());
  EXPECT_EQ(changedTexts(before, form.page()), QStringList{name + QStringLiteral("Label")});

  Record empty = c.sample();
  (empty.*c.members[n - 1]).clear();
  EXPECT_EQ(fillError(form, person, empty), name);
  const findings::Judgement j = c.judge(person, empty);
  EXPECT_EQ(j.code, findings::kUnreadable);
  EXPECT_EQ(QLatin1String(j.field ? j.field : ""), name);
}

template <class Form, class Record>
void expectAnswersAgree(const AnswerCase<Record>& c) {
  SCOPED_TRACE(screening::describe(c.system).table);
  expectTableAgrees(c);
  const Form form;
  for (std::size_t n = 1; n <= c.members.size(); ++n)
    EXPECT_TRUE(form.page().contains(answerName(n) + QStringLiteral("Label"))) << n;
  EXPECT_FALSE(form.page().contains(answerName(c.members.size() + 1) + QStringLiteral("Label")));
  for (std::size_t n = 1; n <= c.members.size(); ++n) {
    SCOPED_TRACE(answerName(n).toStdString());
    expectParserAgrees(c, n);
    expectPageAndJudgeAgree<Form>(c, n);
  }
}

TEST(AnswerFields, HearingAnswersAgreeEverywhere) {
  expectAnswersAgree<TAudimoRaport, TAudimo>(
      {screening::System::Hearing,
       ParseAudimoLine,
       u"KS_104_3_W_Aaa_Bbb_11_22_33_K_00000000000_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_R_2_;_TestIlustr_82_;_"
       u"Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_",
       u"_P_2_4_N_",
       {&TAudimo::Pyt1, &TAudimo::Pyt2, &TAudimo::Pyt3, &TAudimo::Pyt4, &TAudimo::Pyt5, &TAudimo::Pyt6},
       sampleAudimo,
       findings::judgeHearing,
       "AB"});
}

TEST(AnswerFields, VisionAnswersAgreeEverywhere) {
  expectAnswersAgree<TVisimoRaport, TVisimo>(
      {screening::System::Vision,
       ParseVisimoLine,
       u"KW_105_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_",
       u"_P_4_N_",
       {&TVisimo::Pyt1, &TVisimo::Pyt2, &TVisimo::Pyt3, &TVisimo::Pyt4, &TVisimo::Pyt5, &TVisimo::Pyt6},
       sampleVisimo,
       findings::judgeVision,
       "AB"});
}

TEST(AnswerFields, SpeechAnswersAgreeEverywhere) {
  expectAnswersAgree<TFonimoRaport, TFonimo>(
      {screening::System::Speech,
       ParseFonimoLine,
       u"KM_106_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_0_1_2_0_1_1_0_1_2_1_12_00-950_;_W_112_;_SF_1_;_MO_1_;_AR_2_;_"
       u"SL_1_;_GR_1_;_",
       u"_P_4_N_",
       {&TFonimo::Pyt1, &TFonimo::Pyt2, &TFonimo::Pyt3, &TFonimo::Pyt4, &TFonimo::Pyt5, &TFonimo::Pyt6, &TFonimo::Pyt7,
        &TFonimo::Pyt8, &TFonimo::Pyt9, &TFonimo::Pyt10},
       sampleFonimo,
       findings::judgeSpeech,
       "01"});
}

}  // namespace
