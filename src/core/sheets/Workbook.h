#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <list>
#include <memory>
#include <vector>

#include "reports/OutputTarget.h"
#include "sheets/PointNumbers.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Spreadsheets (XLSX) whose cells carry their type, so that a spreadsheet
// program in any language keeps a PESEL's leading zero, reads a decimal
// point and shows a day as a day.
namespace sheets {

// What a column holds, and so how its cells are written and shown.
enum class CellKind {
  Text,      // identifiers, PESEL, codes, postal codes, words: never a number or a formula
  Integer,   // a whole number
  Decimal,   // a number with decimals
  Date,      // a day "YYYY-MM-DD", shown as 17.03.2005
  DateTime,  // an ISO 8601 time, shown in local time as 17.03.2005 10:00:00
  Percent,   // a share given as a fraction (0.125), shown as 12,5%
};

struct SheetColumn {
  QString title;
  CellKind kind = CellKind::Text;
  bool namesRow = false;  // its value tells the row in a message: an identifier, a surname
};

class Workbook;

// One table of a workbook: a bold title row that stays in view, an
// autofilter over the rows and columns as wide as their contents. Rows must
// come in order; a table longer than a worksheet goes on in a second one
// with the same titles ("Osoby (2)").
class Sheet {
 public:
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  // Adds one row, a value per column as the database gives it: a null or
  // empty value leaves the cell empty. A value that does not read as its
  // column's kind (a date "2005-13-45") is written as the text it is, so
  // nothing is lost.
  void addRow(const QVariantList& values);
  qint64 rowCount() const { return rows_; }

  // A column chart beside the rows added so far: the first column's texts
  // under the bars, one series per further column, named by its title and
  // filled with the colour given for it (0xRRGGBB). Shares are drawn from 0
  // to 100 %. Nothing when there is no row.
  void addColumnChart(const QString& title, const QList<quint32>& colours);

 private:
  friend class Workbook;
  Sheet(Workbook& book, QString name, QList<SheetColumn> columns);
  QString partName(std::size_t part) const;  // the worksheet's name: "Osoby", "Osoby (2)", ...
  bool startPart();
  void writeCell(int row, int column, const QVariantList& values);
  QString tooLongCell(int row, int column, const QVariantList& values) const;
  void finish();

  Workbook& book_;
  QString name_;
  QList<SheetColumn> columns_;
  QList<double> widths_;               // in characters, the widest cell of each column so far
  std::vector<lxw_worksheet*> parts_;  // the worksheets the table fills, in order
  int partRows_ = 0;                   // data rows in the last part
  qint64 rows_ = 0;
};

// A workbook written with libxlsxwriter, by default in constant-memory mode:
// each row goes to a temporary file as soon as the next one begins, so a
// million persons take no more memory than ten. It is made in a temporary folder and
// put at its place only when whole. Its numbers have a decimal point whatever
// the regional settings, on whichever thread it is written.
class Workbook {
 public:
  // The most data rows a worksheet holds below its title row.
  static constexpr int kRowsPerSheet = 1048575;

  // How the rows are kept until the workbook is closed.
  enum class Rows {
    Streamed,  // on disk as soon as the next row begins: for tables of any length
    Held,      // in memory: for small tables with a chart, whose figures the file then carries too
  };

  // `rowsPerSheet` smaller than a worksheet holds lets a test see a table go on.
  explicit Workbook(Rows rows = Rows::Streamed, int rowsPerSheet = kRowsPerSheet);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new sheet (`name` up to 31 characters, without []:*?/\); nullptr once
  // the workbook failed.
  Sheet* addSheet(const QString& name, const QList<SheetColumn>& columns);

  // Finishes the workbook and writes it at `target` as
  // reports::writeDocumentFile does (never over a file of another kind). False
  // with the reason in *error; the workbook cannot be used afterwards.
  bool save(const reports::OutputTarget& target, QString* error);

  // Why the workbook failed; empty while it has not.
  QString error() const { return error_; }

 private:
  friend class Sheet;
  lxw_worksheet* addWorksheet(const QString& name);
  void fail(const QString& what, int lxwError);
  bool close();

  PointNumbers numbers_;  // every call into the library that may write a number uses it
  int rowsPerSheet_;
  QTemporaryDir dir_;
  QByteArray path_;
  QByteArray tmpdir_;
  lxw_workbook* book_ = nullptr;
  lxw_format* title_ = nullptr;
  lxw_format* text_ = nullptr;
  lxw_format* integer_ = nullptr;
  lxw_format* date_ = nullptr;
  lxw_format* dateTime_ = nullptr;
  lxw_format* percent_ = nullptr;
  std::vector<std::unique_ptr<Sheet>> sheets_;
  std::list<QByteArray> chartTexts_;  // the charts' sheet names and titles, which must outlive them
  QString error_;
};

}  // namespace sheets
