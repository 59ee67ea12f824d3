#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <thread>

#include "XlsxParts.h"
#include "sheets/Workbook.h"

// The numbers of a workbook as its file holds them, under the regional
// settings the suite runs in: once in C, once in a Polish user's
// (tests/core/sheets/CMakeLists.txt), where the C library writes "82,5".

using sheets::CellKind;
using sheets::Workbook;

namespace {

// A number as the C library's printf writes it on the calling thread now.
QByteArray cNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

struct Written {
  bool saved = false;
  QString error;
  QByteArray numbersBefore, numbersAfter;  // cNumber(0.5) on the writing thread
};

// Results with decimals, shares, times and days, and a chart of the shares.
Written writeWorkbook(Workbook::Rows rows, const QString& path, const QString& database) {
  Written w;
  w.numbersBefore = cNumber(0.5);
  {
    Workbook book(rows);
    sheets::Sheet* results =
        book.addSheet(QStringLiteral("Audimo"), {{QStringLiteral("Identyfikator"), CellKind::Text},
                                                 {QStringLiteral("TestIlustr"), CellKind::Decimal},
                                                 {QStringLiteral("Udział"), CellKind::Percent},
                                                 {QStringLiteral("Zaimportowano"), CellKind::DateTime},
                                                 {QStringLiteral("Data badania"), CellKind::Date},
                                                 {QStringLiteral("Nr"), CellKind::Integer}});
    sheets::Sheet* chart =
        book.addSheet(QStringLiteral("Wykres"),
                      {{QStringLiteral("Szkoła")}, {QStringLiteral("Słuch: % z problemem"), CellKind::Percent}});
    if (results != nullptr && chart != nullptr) {
      results->addRow({QStringLiteral("104"), 82.5, 0.5, QStringLiteral("2005-03-11T10:00:00.000Z"),
                       QStringLiteral("2005-03-07"), 1});
      results->addRow({QStringLiteral("105"), QStringLiteral("12.25"), 0.125,
                       QStringLiteral("2005-03-11T10:30:15.000Z"), QStringLiteral("2005-03-08"), 2});
      chart->addRow({QStringLiteral("SP 12"), 0.5});
      chart->addRow({QStringLiteral("SP 7"), 0.25});
      chart->addColumnChart(QStringLiteral("Dzieci z problemem (%)"), {0x3366CC});
    }
    w.saved = book.save({path, reports::DocumentKind::Xlsx, database}, &w.error);
  }
  w.numbersAfter = cNumber(0.5);
  return w;
}

// Every number in the part's text and attribute values that has a decimal comma, one a line.
std::string commaNumbers(const QByteArray& xml) {
  static const QRegularExpression comma(QStringLiteral("[>\"]-?[0-9]+,[0-9]+(E[-+]?[0-9]+)?[<\"]"));
  QStringList found;
  for (auto m = comma.globalMatch(QString::fromUtf8(xml)); m.hasNext();) found << m.next().captured();
  return found.join(u'\n').toStdString();
}

// The values of `pattern`'s first group that are not numbers with a point, one a line.
std::string notPointNumbers(const QByteArray& xml, const QString& pattern) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?(E[-+]?[0-9]+)?$"));
  QStringList found;
  for (auto m = QRegularExpression(pattern).globalMatch(QString::fromUtf8(xml)); m.hasNext();) {
    const QString value = m.next().captured(1);
    if (!number.match(value).hasMatch()) found << value;
  }
  return found.join(u'\n').toStdString();
}

enum class Thread { This, Worker };

class WorkbookNumbers : public ::testing::TestWithParam<std::tuple<Workbook::Rows, Thread>> {
 protected:
  QTemporaryDir dir;
};

TEST_P(WorkbookNumbers, HaveADecimalPointWhateverTheRegionalSettingsAndTheThreadKeepsItsOwn) {
  const auto [rows, thread] = GetParam();
  const QString path = dir.filePath(QStringLiteral("liczby.xlsx"));
  const QString database = dir.filePath(QStringLiteral("orbanta.sqlite"));
  Written w;
  if (thread == Thread::This) {
    w = writeWorkbook(rows, path, database);
  } else {
    std::thread worker([&] { w = writeWorkbook(rows, path, database); });
    worker.join();
  }
  ASSERT_TRUE(w.saved) << w.error.toStdString();
  // Only the writing is done in the C library's own numbers.
  EXPECT_EQ(w.numbersAfter, w.numbersBefore);

  QString error;
  const QByteArray sheet = xlsxPart(path, QStringLiteral("xl/worksheets/sheet1.xml"), &error);
  ASSERT_FALSE(sheet.isEmpty()) << error.toStdString();
  for (const char* value : {"<v>82.5</v>", "<v>12.25</v>", "<v>0.5</v>", "<v>0.125</v>"})
    EXPECT_TRUE(sheet.contains(value)) << value << " in\n" << sheet.toStdString();
  EXPECT_EQ(notPointNumbers(sheet, QStringLiteral("<v>([^<]*)</v>")), "");
  EXPECT_EQ(notPointNumbers(sheet, QStringLiteral("<col [^>]*width=\"([^\"]*)\"")), "");
  EXPECT_TRUE(sheet.contains("<col ")) << "the columns' widths";
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/charts/chart1.xml"}) {
    const QByteArray xml = xlsxPart(path, QLatin1String(part), &error);
    ASSERT_FALSE(xml.isEmpty()) << part << ": " << error.toStdString();
    EXPECT_EQ(commaNumbers(xml), "") << part;
  }
  if (rows == Workbook::Rows::Held) {
    // A workbook that holds its rows carries the chart's figures too.
    const QByteArray chart = xlsxPart(path, QStringLiteral("xl/charts/chart1.xml"), &error);
    EXPECT_TRUE(chart.contains("<c:v>0.5</c:v>")) << chart.toStdString();
    EXPECT_TRUE(chart.contains("<c:v>0.25</c:v>"));
  }
}

INSTANTIATE_TEST_SUITE_P(RowsAndThreads, WorkbookNumbers,
                         ::testing::Combine(::testing::Values(Workbook::Rows::Streamed, Workbook::Rows::Held),
                                            ::testing::Values(Thread::This, Thread::Worker)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Workbook::Rows::Streamed ? "Streamed"
                                                                                                  : "Held") +
                                  (std::get<1>(info.param) == Thread::This ? "OnThisThread" : "OnAWorker");
                         });

// The suite's second run must really be under Polish settings, or it shows nothing.
TEST(RegionalSettings, TheRunUnderPolishSettingsHasThem) {
  if (qEnvironmentVariableIsEmpty("ORBANTA_TEST_LOCALE")) GTEST_SKIP() << "the run under the C settings";
  EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","))
      << "is the locale pl_PL.UTF-8 there? scripts/install-deps.sh makes it";
#ifndef Q_OS_WIN
  // Qt's application object gave the C library the user's numbers, as in the program.
  EXPECT_EQ(cNumber(0.5), QByteArray("0,5"));
#endif
}

#ifdef Q_OS_WIN
// Windows' C library has no numbers of one thread: should anything switch the
// whole program's to the user's, a workbook is refused rather than written
// with commas. Under C settings the user's numbers have a point.
TEST(WorkbookNumbersOfTheWholeProgram, AreRefusedWithADecimalComma) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("liczby.xlsx"));
  const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, ""), nullptr);
  const bool comma = cNumber(0.5) == "0,5";
  const Written w = writeWorkbook(Workbook::Rows::Held, path, dir.filePath(QStringLiteral("orbanta.sqlite")));
  std::setlocale(LC_NUMERIC, before.constData());
  EXPECT_EQ(comma, !qEnvironmentVariableIsEmpty("ORBANTA_TEST_LOCALE"));
  if (comma) {
    EXPECT_FALSE(w.saved);
    EXPECT_TRUE(w.error.contains(QStringLiteral("„0,5” zamiast „0.5”"))) << w.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
  } else {
    EXPECT_TRUE(w.saved) << w.error.toStdString();
  }
}
#endif

}  // namespace
