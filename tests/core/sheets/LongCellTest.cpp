/*
 * Checks the limit of 32,767 characters in a cell from both sides: 40,000 are refused and exactly
 * 32,767 are written. Rows go in through Sheet::addRow, which reports nothing itself; the Workbook
 * keeps the error, and save() has to return the same message and leave no file behind. The
 * messages are compared word for word.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/Schema.h"
#include "sheets/FieldColumns.h"
#include "sheets/Workbook.h"

// A text longer than a cell holds: the workbook is refused, with the row and
// the field named and the way to the whole table.

using sheets::CellKind;
using sheets::SheetColumn;
using sheets::Workbook;

namespace {

// A row of the table with the given fields set.
QVariantList rowOf(const TableDef& table, const QList<std::pair<const char*, QVariant>>& fields) {
  // Values stand in the table's field order, and fields not given stay empty. Each name must be a
  // field of the table, because indexOf answers -1 for an unknown one, which is no position in the
  // row.
  QVariantList row(table.fields.size());
  for (const auto& [name, value] : fields) row[table.fields.indexOf(QLatin1String(name))] = value;
  return row;
}

TEST(LongCell, IsRefusedNamingTheRowAndTheFieldAndTheWayToACsv) {
  const QString longName(40000, QLatin1Char('x'));
  // A long value that helps to name the row is cut to 30 characters, 29 and an ellipsis, so that
  // the message stays readable.
  const QString shortened = QString(29, QLatin1Char('x')) + QChar(0x2026);
  const QString limits = QStringLiteral("ma 40\u00a0000 znaków, a komórka arkusza mieści najwyżej 32\u00a0767. ");
  const QString csv = QStringLiteral("Całą tabelę można zapisać jako CSV, do pliku o nazwie zakończonej na .csv.");
  const TableDef& person = schema::person();
  const TableDef& audimo = schema::audimo();
  // The row is named by its identifying columns in sheet order, whatever order the fields are
  // given in here: Imię comes before Nazwisko. Without such columns the brackets are left out and
  // the row number has to do. The first row added is number 2, below the titles.
  const struct {
    const char* what;
    QString sheet;
    QList<SheetColumn> columns;
    QVariantList row;
    QString expected;
  } cases[] = {
      {"a person's surname", sheets::tableSheetName(person), sheets::fieldColumns(person),
       rowOf(person, {{"Id", QStringLiteral("AB05210112349")},
                      {"Nazwisko", longName},
                      {"Imie", QStringLiteral("Anna")},
                      {"SzkolaNr", 12}}),
       QStringLiteral("Nie można zapisać arkusza XLSX: w arkuszu „Osoby”, w wierszu 2 (Identyfikator: AB05210112349, "
                      "Imię: Anna, Nazwisko: ") +
           shortened + QStringLiteral(") pole „Nazwisko” ") + limits + csv},
      {"a result's text", sheets::tableSheetName(audimo), sheets::fieldColumns(audimo),
       rowOf(audimo, {{"Id", QStringLiteral("AB05210112349")}, {"Nr", 3}, {"SID", longName}}),
       QStringLiteral("Nie można zapisać arkusza XLSX: w arkuszu „Audimo”, w wierszu 2 (Identyfikator: AB05210112349, "
                      "Nr: 3) pole „SID” ") +
           limits + csv},
      {"a sheet whose rows have no names",
       QStringLiteral("Uwagi"),
       {{QStringLiteral("Uwaga"), CellKind::Text}},
       {longName},
       QStringLiteral("Nie można zapisać arkusza XLSX: w arkuszu „Uwagi”, w wierszu 2 pole „Uwaga” ") + limits + csv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabela.xlsx"));
    Workbook book;
    sheets::Sheet* sheet = book.addSheet(c.sheet, c.columns);
    ASSERT_NE(sheet, nullptr) << book.error().toStdString();
    sheet->addRow(c.row);
    EXPECT_EQ(book.error().toStdString(), c.expected.toStdString());
    // The error has to remain that of the first refused row: save() below must still speak of row
    // 2, not 3.
    sheet->addRow(c.row);  // nothing more is written
    QString error;
    EXPECT_FALSE(
        book.save({path, reports::DocumentKind::Xlsx, dir.filePath(QStringLiteral("orbanta.sqlite"))}, &error));
    EXPECT_EQ(error.toStdString(), c.expected.toStdString());
    EXPECT_FALSE(QFile::exists(path));
  }
}

TEST(LongCell, AsLongAsACellHoldsIsWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tabela.xlsx"));
  Workbook book;
  sheets::Sheet* sheet = book.addSheet(QStringLiteral("Uwagi"), {{QStringLiteral("Uwaga"), CellKind::Text}});
  ASSERT_NE(sheet, nullptr);
  // In UTF-8 this text takes 65,534 bytes, so it passes only if the limit is counted in
  // characters.
  sheet->addRow({QString(32767, QChar(0x0105))});  // "ą": two bytes each, one character
  QString error;
  EXPECT_TRUE(book.save({path, reports::DocumentKind::Xlsx, dir.filePath(QStringLiteral("orbanta.sqlite"))}, &error))
      << error.toStdString();
  EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
