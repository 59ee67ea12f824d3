/*
 * Checks sheets::Workbook by writing small workbooks to disk and asking openpyxl, through a Python
 * script, what it finds in them. The round-trip tests build a book in an inner block, save it
 * through the fixture's save(), and read the file only after the book is gone. readBack() turns
 * the script's output into one JSON object per sheet, and cell() picks single cells out of it. The
 * failure test looks only at return values, error texts and the file itself, so it runs no script.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "sheets/Workbook.h"

using sheets::CellKind;
using sheets::SheetColumn;
using sheets::Workbook;

namespace {

// The workbook at `path` as openpyxl reads it (see dump_xlsx.py).
QJsonArray readBack(const QString& path) {
  QProcess p;
  p.start(QStringLiteral(ORBANTA_PYTHON3), {QStringLiteral(ORBANTA_TEST_DATA "/dump_xlsx.py"), path});
  // A timeout after two minutes, an interpreter that does not start and a non-zero exit all end
  // here. ADD_FAILURE does not stop the test, so callers assert the array's size before they index
  // it.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "dump_xlsx.py: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// One cell; an empty object where the reader found no cell.
QJsonObject cell(const QJsonObject& sheet, int row, int column) {
  // Both indexes count from 0, and row 0 holds the titles. In the empty object every field is
  // undefined, which reads as "" or false but does not count as null.
  const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
  if (row >= rows.size()) return {};
  const QJsonArray cells = rows[row].toArray();
  return column < cells.size() ? cells[column].toObject() : QJsonObject();
}

// Gives each test a directory of its own, so file names may repeat between tests.
class WorkbookFile : public ::testing::Test {
 protected:
  QString at(const char* name) const { return dir.filePath(QLatin1String(name)); }
  // The reason of a refused save lands in `error`, where the test can print or inspect it. The
  // database path only names a file; no test here creates it.
  bool save(Workbook& book, const QString& path) {
    return book.save({path, reports::DocumentKind::Xlsx, dir.filePath(QStringLiteral("orbanta.sqlite"))}, &error);
  }

  QTemporaryDir dir;
  QString error;
};

// Streamed rows or rows held until the end: the same cells.
class WorkbookCells : public WorkbookFile, public ::testing::WithParamInterface<Workbook::Rows> {};

// Each case gets a row of its own, so case i stands in sheet row i + 1, under the titles. The
// read-back loop relies on that order.
TEST_P(WorkbookCells, EachKindOfCellIsReadBackWithItsTypeAndWhatDoesNotReadAsItsKindStaysText) {
  const QList<SheetColumn> columns{{QStringLiteral("Tekst"), CellKind::Text},
                                   {QStringLiteral("Liczba"), CellKind::Integer},
                                   {QStringLiteral("Ułamek"), CellKind::Decimal},
                                   {QStringLiteral("Data badania"), CellKind::Date},
                                   {QStringLiteral("Zaimportowano"), CellKind::DateTime},
                                   {QStringLiteral("Udział"), CellKind::Percent}};
  // The file shows local time while the input is UTC, so the expected text is computed: at UTC+1
  // it is 2005-03-11T11:00:00. A fixed text would pass in one time zone only.
  const QString localTen = QDateTime::fromString(QStringLiteral("2005-03-11T10:00:00.000Z"), Qt::ISODateWithMs)
                               .toLocalTime()
                               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  // A value that does not fit its column comes back as type s with format "@": "dwa" under
  // Integer, "2005-13-45" under Date. "090" under Integer becomes the number 90, while
  // "05210112349" under Text keeps its leading zero.
  const struct {
    int column;
    QVariant value;
    const char* type;  // openpyxl's: s text, n number, d date
    // What a streamed workbook gives back; `undone` below adjusts it for held rows.
    QJsonValue expected;
    const char* format;
  } cases[] = {
      {0, QStringLiteral("05210112349"), "s", QStringLiteral("05210112349"), "@"},
      {0, QStringLiteral("=SUMA(A1:A2)"), "s", QStringLiteral("=SUMA(A1:A2)"), "@"},
      {0, QStringLiteral("@Ola"), "s", QStringLiteral("@Ola"), "@"},
      {0, QStringLiteral("-1"), "s", QStringLiteral("-1"), "@"},
      {0, QStringLiteral("Zażółć gęślą jaźń"), "s", QStringLiteral("Zażółć gęślą jaźń"), "@"},
      {0, QStringLiteral("KS_<&>\"'"), "s", QStringLiteral("KS_<&>\"'"), "@"},
      // Spreadsheets read "_xHHHH_" as one character, so the file escapes the "_" ("_x005F_"):
      // openpyxl undoes that in shared texts (rows held) and leaves it in inline ones (streamed).
      {0, QStringLiteral("KS_x0041_"), "s", QStringLiteral("KS_x005F_x0041_"), "@"},
      // Each of two that share their "_" is escaped: the reader would take the second one for a character.
      {0, QStringLiteral("_x0041_x00e9_"), "s", QStringLiteral("_x005F_x0041_x005F_x00e9_"), "@"},
      {0, QStringLiteral("_x004_ _x00G1_ x0041_ _X0041"), "s", QStringLiteral("_x004_ _x00G1_ x0041_ _X0041"), "@"},
      {1, qlonglong(12), "n", 12, "0"},
      {1, QStringLiteral("090"), "n", 90, "0"},
      {1, QStringLiteral("dwa"), "s", QStringLiteral("dwa"), "@"},
      {2, 65.5, "n", 65.5, "General"},
      {2, QStringLiteral("12.5"), "n", 12.5, "General"},
      {2, QStringLiteral("12,5"), "s", QStringLiteral("12,5"), "@"},
      {3, QStringLiteral("2005-03-07"), "d", QStringLiteral("2005-03-07T00:00:00"), "dd.mm.yyyy"},
      {3, QDate(2024, 2, 29), "d", QStringLiteral("2024-02-29T00:00:00"), "dd.mm.yyyy"},
      {3, QStringLiteral("2005-13-45"), "s", QStringLiteral("2005-13-45"), "@"},
      {3, QStringLiteral("1899-12-31"), "s", QStringLiteral("1899-12-31"), "@"},
      {4, QStringLiteral("2005-03-11T10:00:00.000Z"), "d", localTen, "dd.mm.yyyy hh:mm:ss"},
      {4, QStringLiteral("wczoraj"), "s", QStringLiteral("wczoraj"), "@"},
      {5, 0.125, "n", 0.125, "0.0%"},
      {5, 1.0, "n", 1, "0.0%"},
  };
  {
    Workbook book(GetParam());
    sheets::Sheet* sheet = book.addSheet(QStringLiteral("Komórki"), columns);
    ASSERT_NE(sheet, nullptr) << book.error().toStdString();
    for (const auto& c : cases) {
      // The other five cells stay invalid variants, so a row tests one kind at a time.
      QVariantList row(columns.size());
      row[c.column] = c.value;
      sheet->addRow(row);
    }
    // A null variant and an empty string must both come back as a cell without a value, whatever
    // the column's kind.
    sheet->addRow({QVariant(), QString(), QVariant(), QString(), QVariant(), QVariant()});
    ASSERT_TRUE(save(book, at("komorki.xlsx"))) << error.toStdString();
  }
  const QJsonArray book = readBack(at("komorki.xlsx"));
  ASSERT_EQ(book.size(), 1);
  const QJsonObject sheet = book[0].toObject();
  EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QStringLiteral("Komórki"));
  EXPECT_EQ(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
  // The filter covers the titles, the cases and the blank row: 23 cases end it at F25.
  EXPECT_EQ(sheet[QStringLiteral("filter")].toString(), QStringLiteral("A1:F%1").arg(std::size(cases) + 2));
  for (int c = 0; c < columns.size(); ++c) {
    EXPECT_EQ(cell(sheet, 0, c)[QStringLiteral("value")].toString(), columns[c].title);
    EXPECT_TRUE(cell(sheet, 0, c)[QStringLiteral("bold")].toBool());
  }
  int row = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    const QJsonObject got = cell(sheet, row++, c.column);
    EXPECT_EQ(got[QStringLiteral("type")].toString(), QLatin1String(c.type));
    // Held rows give escaped texts back as they went in, so the original value is expected
    // instead. The type has to be checked as well: the number 12 has an empty toString(), which
    // differs from "12", and would otherwise be compared with a text.
    const bool undone = GetParam() == Workbook::Rows::Held && QLatin1String(c.type) == QLatin1String("s") &&
                        c.expected.toString() != c.value.toString();
    EXPECT_EQ(got[QStringLiteral("value")], undone ? QJsonValue(c.value.toString()) : c.expected)
        << QJsonDocument(got).toJson().toStdString();
    EXPECT_EQ(got[QStringLiteral("format")].toString(), QLatin1String(c.format));
  }
  // After the loop `row` points at the blank row. An absent cell would be undefined rather than
  // null, so this also demands that the row was dumped.
  for (int c = 0; c < columns.size(); ++c) EXPECT_TRUE(cell(sheet, row, c)[QStringLiteral("value")].isNull());
  // Every column is as wide as its widest cell: the longest text, the date-times.
  const QJsonArray widths = sheet[QStringLiteral("widths")].toArray();
  // Lower bounds, which leave room for padding: 17 characters for this text, 19 for "dd.mm.yyyy
  // hh:mm:ss".
  EXPECT_GE(widths[0].toDouble(), QStringLiteral("Zażółć gęślą jaźń").size());
  EXPECT_GE(widths[4].toDouble(), 19);
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkbookCells, ::testing::Values(Workbook::Rows::Streamed, Workbook::Rows::Held),
                         [](const auto& info) {
                           // The suffix of the test's name; GoogleTest wants it unique and free of
                           // spaces and punctuation.
                           return std::string(info.param == Workbook::Rows::Streamed ? "Streamed" : "Held");
                         });

TEST_F(WorkbookFile, ATableLongerThanASheetGoesOnInSheetsWithTheSameTitles) {
  {
    // At most 2 rows of data a sheet, so 5 rows split into 2, 2 and 1.
    Workbook book(Workbook::Rows::Streamed, 2);
    sheets::Sheet* sheet =
        book.addSheet(QStringLiteral("Osoby"), {{QStringLiteral("Lp."), CellKind::Integer}, {QStringLiteral("PESEL")}});
    ASSERT_NE(sheet, nullptr);
    for (int i = 1; i <= 5; ++i) sheet->addRow({i, QStringLiteral("0521011234%1").arg(i)});
    // The count runs over all the sheets the table was split into, not just the last one.
    EXPECT_EQ(sheet->rowCount(), 5);
    // A sheet without rows still gets its titles and a filter over them, and it follows the
    // continuation sheets.
    ASSERT_NE(book.addSheet(QStringLiteral("Puste"), {{QStringLiteral("A")}, {QStringLiteral("B")}}), nullptr);
    ASSERT_TRUE(save(book, at("dlugi.xlsx"))) << error.toStdString();
  }
  const QJsonArray book = readBack(at("dlugi.xlsx"));
  const struct {
    const char* name;
    const char* filter;
    QList<int> numbers;
  } expected[] = {
      {"Osoby", "A1:B3", {1, 2}}, {"Osoby (2)", "A1:B3", {3, 4}}, {"Osoby (3)", "A1:B2", {5}}, {"Puste", "A1:B1", {}}};
  // The loop indexes `expected` by the sheet's position, so a wrong count has to stop the test
  // here.
  ASSERT_EQ(book.size(), static_cast<qsizetype>(std::size(expected)));
  for (qsizetype s = 0; s < book.size(); ++s) {
    const QJsonObject sheet = book[s].toObject();
    SCOPED_TRACE(expected[s].name);
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), QLatin1String(expected[s].name));
    EXPECT_EQ(sheet[QStringLiteral("filter")].toString(), QLatin1String(expected[s].filter));
    EXPECT_EQ(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
    // The titles are repeated on each sheet and add one row to its numbers.
    ASSERT_EQ(rows.size(), expected[s].numbers.size() + 1);
    EXPECT_TRUE(cell(sheet, 0, 0)[QStringLiteral("bold")].toBool());
    for (int r = 0; r < expected[s].numbers.size(); ++r) {
      EXPECT_EQ(cell(sheet, r + 1, 0)[QStringLiteral("value")].toInt(), expected[s].numbers[r]);
      EXPECT_EQ(cell(sheet, r + 1, 1)[QStringLiteral("value")].toString(),
                QStringLiteral("0521011234%1").arg(expected[s].numbers[r]));
    }
  }
}

TEST_F(WorkbookFile, AFailedWorkbookWritesNothingAndSaysWhy) {
  // The three blocks share this path: the first two must leave it absent, and the third puts a
  // file of its own there.
  const QString target = at("zly.xlsx");
  {
    // A cell longer than a spreadsheet holds.
    Workbook book;
    sheets::Sheet* sheet = book.addSheet(QStringLiteral("Skierowania"), {{QStringLiteral("Wynik")}});
    ASSERT_NE(sheet, nullptr);
    // A cell holds at most 32,767 characters. The error is already set after addRow(), before
    // anything is saved.
    sheet->addRow({QString(40000, QLatin1Char('x'))});
    EXPECT_FALSE(book.error().isEmpty());
    EXPECT_FALSE(save(book, target));
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(target));
  {
    // A sheet name a spreadsheet refuses.
    Workbook book;
    EXPECT_EQ(book.addSheet(QStringLiteral("a/b"), {{QStringLiteral("A")}}), nullptr);
    EXPECT_TRUE(book.error().contains(QStringLiteral("a/b"))) << book.error().toStdString();
    // A refused sheet leaves the whole book failed, so a caller that ignores the null pointer
    // still gets no file.
    EXPECT_FALSE(save(book, target));
  }
  EXPECT_FALSE(QFile::exists(target));
  {
    // A file that is not a spreadsheet is kept.
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("notatki");
    notes.close();
    Workbook book;
    // This book is valid, so only the file already at the target can make save() refuse.
    ASSERT_NE(book.addSheet(QStringLiteral("A"), {{QStringLiteral("A")}}), nullptr);
    EXPECT_FALSE(save(book, target));
    EXPECT_TRUE(error.contains(QStringLiteral("nie jest arkuszem XLSX"))) << error.toStdString();
    // Reading the bytes again shows that the refusal came before the file was touched.
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notatki"));
  }
}

}  // namespace
