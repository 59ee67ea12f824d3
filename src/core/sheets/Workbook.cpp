/*
 * Writes typed tables into an XLSX file through libxlsxwriter. A caller makes a Workbook, takes
 * sheets from addSheet, feeds them with addRow and perhaps a chart, then calls save, which closes
 * the library's workbook and hands the finished temporary file on to the report writer. The first
 * failure stays in error_, which the Workbook shares with its sheets: once it is set, adding a
 * sheet, a row or a chart does nothing and save gives that reason back. Column widths gather while
 * rows come in and are applied only at closing.
 */
#include "sheets/Workbook.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "reports/PagePainter.h"

namespace sheets {

namespace {

// The header states the number without including the library, so this check ties the two: of
// 1048576 rows, one goes to the titles.
static_assert(Workbook::kRowsPerSheet == LXW_ROW_MAX - 1, "a worksheet's rows below the title row");
// Columns are never narrower than a title's filter button leaves readable,
// nor wider than a screen shows at once.
constexpr double kMinWidth = 6.0;
constexpr double kMaxWidth = 80.0;
// The most characters a cell holds; the library refuses a longer text.
constexpr int kMaxCellCharacters = 32767;

// Numeric variants convert directly; anything else must read as a number in full. "12.5" gives
// 12.5, while "abc" or an empty text gives nothing and writeCell falls back to text.
std::optional<double> numberOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble();
    default:
      break;
  }
  bool ok = false;
  // The C locale reads a decimal point whatever the regional settings.
  const double d = QLocale::c().toDouble(value.toString(), &ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

// The day a value names, when the spreadsheet can hold it (from 1900 on).
std::optional<lxw_datetime> dayOf(const QVariant& value) {
  const QString text = value.toString();
  // A text counts as a day only at exactly ten characters, as in "2005-03-17". A longer one, such
  // as a day with a time, would lose its rest here, so it is left to be written as text.
  const QDate day = value.typeId() == QMetaType::QDate ? value.toDate()
                    : text.size() == 10                ? QDate::fromString(text, Qt::ISODate)
                                                       : QDate();
  if (!day.isValid() || day.year() < 1900 || day.year() > 9999) return std::nullopt;
  return lxw_datetime{day.year(), day.month(), day.day(), 0, 0, 0.0};
}

// The local time a value names: times are kept in UTC, a spreadsheet has no zones.
std::optional<lxw_datetime> timeOf(const QVariant& value) {
  QDateTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                                                       : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  // Only a time in UTC or with an offset moves here; a text without either was read as local time
  // already.
  t = t.toLocalTime();
  const QDate d = t.date();
  const QTime h = t.time();
  // Tested after the conversion, which can change the year: 9999-12-31T23:30Z falls in the year
  // 10000 one hour east.
  if (d.year() < 1900 || d.year() > 9999) return std::nullopt;
  // Seconds carry the milliseconds as a fraction: 5 s and 250 ms give 5.25.
  return lxw_datetime{d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
}

bool isHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Whether "_xHHHH_" begins at `at`.
bool escapeAt(const QString& text, qsizetype at) {
  // An escape is seven characters long, so the size is tested first; the fixed offsets up to 6
  // then stay inside the text.
  if (at + 7 > text.size() || text[at] != u'_' || (text[at + 1] != u'x' && text[at + 1] != u'X') ||
      text[at + 6] != u'_')
    return false;
  return std::all_of(text.begin() + at + 2, text.begin() + at + 6, isHexDigit);
}

// A text as the file holds it. Spreadsheets read "_xHHHH_" as the character
// HHHH (the way the file carries control characters), so one that is in the
// data has its first "_" written that way too ("_x005F_"), and is shown as it
// is. Its last "_" may begin another ("_x0041_x0042_"), which is escaped too.
// Plain code: the export may run on a worker, where QRegularExpression's
// per-thread storage keeps the Windows build from ending.
QByteArray fileText(const QString& text) {
  // Ignores case because escapeAt takes "_X" as well as "_x"; a text with neither goes out
  // unchanged.
  if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive)) return text.toUtf8();
  QString out;
  out.reserve(text.size() + 12);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Each position is tested by itself, so escapes sharing a "_" are both found: "_x0041_x0042_"
    // becomes "_x005F_x0041_x005F_x0042_".
    if (escapeAt(text, i)) out += QLatin1String("_x005F");
    out += text[i];
  }
  return out.toUtf8();
}

// About how many characters a cell shows.
double shownWidth(CellKind kind, const QVariant& value, bool typed) {
  // An untyped cell was written as its text, so the text's length counts. Past this line numberOf
  // is known to have succeeded for the number kinds, which is why its result is used unchecked
  // below.
  if (!typed) return static_cast<double>(value.toString().size());
  switch (kind) {
    case CellKind::Date:
      return 10;
    case CellKind::DateTime:
      return 19;
    case CellKind::Percent:
      // The fraction 0.125 counts as "12.5", four characters, and one more for the percent sign.
      return static_cast<double>(QString::number(*numberOf(value) * 100, 'f', 1).size()) + 1;
    case CellKind::Integer:
    case CellKind::Decimal:
      // Fifteen significant digits drop binary residue: 0.1 + 0.2 counts as "0.3", not as
      // seventeen decimals.
      return static_cast<double>(QString::number(*numberOf(value), 'g', 15).size());
    case CellKind::Text:
      break;
  }
  return static_cast<double>(value.toString().size());
}

// A value as a message quotes it: a long one shortened.
QString quoted(const QVariant& value) {
  constexpr qsizetype kShown = 30;
  const QString text = value.toString();
  // A longer text keeps 29 characters, and the ellipsis makes the thirtieth.
  return text.size() <= kShown ? text : text.left(kShown - 1) + QChar(0x2026);
}

}  // namespace

// ---- Sheet ----

Sheet::Sheet(Workbook& book, QString name, QList<SheetColumn> columns)
    : book_(book), name_(std::move(name)), columns_(std::move(columns)) {
  // A bold title is wider than its letters; its filter button takes two more.
  for (const SheetColumn& c : columns_) widths_ << std::max(kMinWidth, c.title.size() * 1.15 + 3);
}

// Part 0 has the plain name and part 1 is "(2)". Cutting the name to 24 characters leaves seven
// for the suffix, enough for " (9999)" within the 31 a worksheet name may have.
QString Sheet::partName(std::size_t part) const {
  return part == 0 ? name_ : QStringLiteral("%1 (%2)").arg(name_.left(24)).arg(part + 1);
}

// Opens the table's next worksheet and writes its titles into row 0. The worksheet joins parts_
// only after every title is in, so parts_.back() has a complete title row. On false, error_ holds
// the reason.
bool Sheet::startPart() {
  lxw_worksheet* sheet = book_.addWorksheet(partName(parts_.size()));
  if (sheet == nullptr) return false;
  for (int c = 0; c < columns_.size(); ++c) {
    const lxw_error e = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                               fileText(columns_[c].title).constData(), book_.title_);
    if (e != LXW_NO_ERROR) {
      book_.fail(QStringLiteral("tytuł kolumny „%1”").arg(columns_[c].title), e);
      return false;
    }
  }
  worksheet_freeze_panes(sheet, 1, 0);
  parts_.push_back(sheet);
  partRows_ = 0;
  return true;
}

void Sheet::addRow(const QVariantList& values) {
  if (!book_.error_.isEmpty()) return;
  // Writing a cell writes the row before it.
  const PointNumbers::Use numbers(book_.numbers_);
  // A full part is followed by a new one only when another row really comes. With two rows per
  // sheet, the third row opens "(2)" and becomes its row 1.
  if ((parts_.empty() || partRows_ == book_.rowsPerSheet_) && !startPart()) return;
  // Raised before writing: with the titles in row 0, the count is also the row's own index.
  ++partRows_;
  ++rows_;
  // Surplus values are dropped, and columns without a value stay empty.
  const int n = static_cast<int>(std::min<qsizetype>(values.size(), columns_.size()));
  for (int c = 0; c < n && book_.error_.isEmpty(); ++c) writeCell(partRows_, c, values);
}

// Writes the value in its column's kind. One that does not read as that kind clears `typed` and
// goes on to the text branch below. A null leaves the cell unwritten.
void Sheet::writeCell(int row, int column, const QVariantList& values) {
  const QVariant& value = values[column];
  if (value.isNull()) return;
  const CellKind kind = columns_[column].kind;
  lxw_worksheet* sheet = parts_.back();
  const auto r = static_cast<lxw_row_t>(row);
  const auto c = static_cast<lxw_col_t>(column);
  lxw_error e = LXW_NO_ERROR;
  bool typed = true;
  switch (kind) {
    case CellKind::Integer:
    case CellKind::Decimal:
    case CellKind::Percent:
      if (const auto n = numberOf(value)) {
        // Decimal gets no format of its own, so the program shows as many decimals as the number
        // has.
        lxw_format* f = kind == CellKind::Integer   ? book_.integer_
                        : kind == CellKind::Percent ? book_.percent_
                                                    : nullptr;
        e = worksheet_write_number(sheet, r, c, *n, f);
      } else {
        typed = false;
      }
      break;
    case CellKind::Date:
    case CellKind::DateTime:
      if (auto t = kind == CellKind::Date ? dayOf(value) : timeOf(value)) {
        e = worksheet_write_datetime(sheet, r, c, &*t, kind == CellKind::Date ? book_.date_ : book_.dateTime_);
      } else {
        typed = false;
      }
      break;
    case CellKind::Text:
      typed = false;
      break;
  }
  if (!typed) {
    const QString text = value.toString();
    // An empty text, in a column of any kind, writes no cell and leaves the width alone.
    if (text.isEmpty()) return;
    e = worksheet_write_string(sheet, r, c, fileText(text).constData(), book_.text_);
  }
  // Handled apart from other errors so that the message can name the field. Assigning error_
  // directly hides no earlier reason, as addRow calls this only while it is empty.
  if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
    book_.error_ = tooLongCell(row, column, values);
    return;
  }
  if (e != LXW_NO_ERROR) {
    // Row indexes start at 0 but people count from 1, so the first data row is reported as row 2.
    book_.fail(QStringLiteral("komórka w wierszu %1 arkusza „%2”").arg(row + 1).arg(name_), e);
    return;
  }
  // Reached only for a written cell. The width never shrinks, and the table's worksheets share it;
  // a typed day asks for 10 + 1 = 11.
  widths_[column] = std::max(widths_[column], shownWidth(kind, value, typed) + 1);
}

// Names the row by its naming columns, so that the one value can be mended or
// the table taken another way: a CSV field has no such limit.
QString Sheet::tooLongCell(int row, int column, const QVariantList& values) const {
  QStringList naming;
  for (int c = 0; c < columns_.size() && c < values.size(); ++c)
    if (columns_[c].namesRow && !values[c].toString().isEmpty())
      naming << QStringLiteral("%1: %2").arg(columns_[c].title, quoted(values[c]));
  // Without a naming value the brackets go too; with some it reads like " (Id: 17)".
  const QString where = naming.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(naming.join(QLatin1String(", ")));
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  // All texts go into one arg call, which fills the places at once, so a "%1" inside a title or
  // value is not taken for a place.
  return QStringLiteral(
             "Nie można zapisać arkusza XLSX: w arkuszu „%1”, w wierszu %2%3 pole „%4” ma %5 znaków, a komórka "
             "arkusza mieści najwyżej %6. Całą tabelę można zapisać jako CSV, do pliku o nazwie zakończonej na .csv.")
      .arg(partName(parts_.size() - 1), QString::number(row + 1), where, columns_[column].title,
           polish.toString(values[column].toString().size()), polish.toString(kMaxCellCharacters));
}

// Draws only from rows already added, so it is called after them; a single column would leave no
// series.
void Sheet::addColumnChart(const QString& title, const QList<quint32>& colours) {
  if (!book_.error_.isEmpty() || parts_.empty() || partRows_ == 0 || columns_.size() < 2) return;
  const PointNumbers::Use numbers(book_.numbers_);
  lxw_chart* chart = workbook_add_chart(book_.book_, LXW_CHART_COLUMN);
  if (chart == nullptr) {
    book_.error_ = QStringLiteral("Nie można dodać wykresu do arkusza „%1”.").arg(name_);
    return;
  }
  // The library keeps the texts it is given until the workbook is closed.
  book_.chartTexts_.push_back(name_.toUtf8());
  // A std::list does not move its elements when it grows, so this pointer outlasts the title
  // pushed next.
  const char* sheetName = book_.chartTexts_.back().constData();
  book_.chartTexts_.push_back(title.toUtf8());
  chart_title_set_name(chart, book_.chartTexts_.back().constData());
  // Data begins in row 1, so the count is also the last row's index: three rows give the range 1
  // to 3.
  const auto last = static_cast<lxw_row_t>(partRows_);
  bool shares = true;
  for (int c = 1; c < columns_.size(); ++c) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, sheetName, 1, 0, last, 0);
    chart_series_set_values(series, sheetName, 1, static_cast<lxw_col_t>(c), last, static_cast<lxw_col_t>(c));
    chart_series_set_name_range(series, sheetName, 0, static_cast<lxw_col_t>(c));
    // Colours count from 0 and series columns from 1. A series past the end of the list keeps the
    // library's own colour.
    if (c - 1 < colours.size()) {
      lxw_chart_fill fill{};
      fill.color = colours[c - 1];
      chart_series_set_fill(series, &fill);
    }
    shares = shares && columns_[c].kind == CellKind::Percent;
  }
  // True only when every series column is Percent. The cells hold fractions, so the axis ends at
  // 1, which "0%" shows as 100%.
  if (shares) {
    chart_axis_set_min(chart->y_axis, 0);
    chart_axis_set_max(chart->y_axis, 1);
    chart_axis_set_num_format(chart->y_axis, "0%");
  }
  // Leaves one empty column beside the table: three columns fill 0 to 2 and the chart starts at 4.
  const lxw_error e = worksheet_insert_chart(parts_.front(), 1, static_cast<lxw_col_t>(columns_.size() + 1), chart);
  if (e != LXW_NO_ERROR) book_.fail(QStringLiteral("wykres arkusza „%1”").arg(name_), e);
}

// Called from Workbook::close, when widths_ has seen every row, so all parts get the same final
// widths.
void Sheet::finish() {
  int part = 0;
  for (lxw_worksheet* sheet : parts_) {
    ++part;
    // Only the last part can be short, since addRow opens another one only when the current one is
    // full.
    const int rows = part == static_cast<int>(parts_.size()) ? partRows_ : book_.rowsPerSheet_;
    // addSheet refuses an empty column list, so this cannot go below 0.
    const auto last = static_cast<lxw_col_t>(columns_.size() - 1);
    for (int c = 0; c < columns_.size(); ++c)
      worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), std::min(kMaxWidth, widths_[c]),
                           nullptr);
    // The range takes in title row 0, where the filter buttons sit; without rows it is that row
    // alone.
    worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(rows), last);
  }
}

// ---- Workbook ----

Workbook::Workbook(Rows rows, int rowsPerSheet) : rowsPerSheet_(std::clamp(rowsPerSheet, 1, kRowsPerSheet)) {
  const PointNumbers::Use numbers(numbers_);
  // Each early return below leaves book_ null and error_ set, which is what addSheet and close
  // test.
  error_ = pointNumbersRefusal();
  if (!error_.isEmpty()) return;
  if (!dir_.isValid()) {
    error_ = QStringLiteral("Nie można utworzyć folderu tymczasowego arkusza: %1").arg(dir_.errorString());
    return;
  }
  // Both names stay in members because the library is given pointers to their bytes, which must
  // last until the workbook is closed.
  path_ = QFile::encodeName(dir_.filePath(QStringLiteral("arkusz.xlsx")));
  tmpdir_ = QFile::encodeName(dir_.path());
  lxw_workbook_options options{};
  // In constant-memory mode a row already left behind cannot be written again, hence the rule that
  // rows come in order.
  options.constant_memory = rows == Rows::Streamed ? LXW_TRUE : LXW_FALSE;
  options.tmpdir = tmpdir_.data();
  book_ = workbook_new_opt(path_.constData(), &options);
  if (book_ == nullptr) {
    error_ = QStringLiteral("Nie można rozpocząć arkusza (brak pamięci).");
    return;
  }
  const auto format = [this](const char* numbers) {
    lxw_format* f = workbook_add_format(book_);
    format_set_num_format(f, numbers);
    return f;
  };
  title_ = workbook_add_format(book_);
  format_set_bold(title_);
  // "@" marks the cell as text, so a code like 00123 keeps its zeros even when someone edits it.
  text_ = format("@");
  integer_ = format("0");
  date_ = format("dd.mm.yyyy");
  dateTime_ = format("dd.mm.yyyy hh:mm:ss");
  percent_ = format("0.0%");
}

Workbook::~Workbook() {
  // Closing frees the library's memory; the file goes with the temporary folder.
  const PointNumbers::Use numbers(numbers_);
  // Null after close() or a failed start, so the library's workbook is not closed twice.
  if (book_ != nullptr) workbook_close(book_);
}

Sheet* Workbook::addSheet(const QString& name, const QList<SheetColumn>& columns) {
  if (!error_.isEmpty() || columns.isEmpty()) return nullptr;
  const PointNumbers::Use numbers(numbers_);
  // Held by pointer, so the Sheet* given to the caller stays valid when sheets_ grows.
  sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(*this, name, columns)));
  Sheet* sheet = sheets_.back().get();
  // The title row is there even when no row follows.
  return sheet->startPart() ? sheet : nullptr;
}

lxw_worksheet* Workbook::addWorksheet(const QString& name) {
  if (!error_.isEmpty()) return nullptr;
  const QByteArray utf8 = name.toUtf8();
  // Checked beforehand to get the library's reason for the message; adding the worksheet would
  // answer only null. Names of continued parts pass through here too.
  if (const lxw_error e = workbook_validate_sheet_name(book_, utf8.constData()); e != LXW_NO_ERROR) {
    fail(QStringLiteral("nazwa arkusza „%1”").arg(name), e);
    return nullptr;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book_, utf8.constData());
  if (sheet == nullptr) error_ = QStringLiteral("Nie można dodać arkusza „%1”.").arg(name);
  return sheet;
}

// Keeps the first reason, so a later failure, such as one at closing, does not cover the cause.
void Workbook::fail(const QString& what, int lxwError) {
  if (error_.isEmpty())
    error_ = QStringLiteral("Nie można zapisać arkusza (%1): %2")
                 .arg(what, QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(lxwError))));
}

bool Workbook::close() {
  if (book_ == nullptr) return false;
  // Most numbers are written here: column widths, held rows, a chart's figures.
  const PointNumbers::Use numbers(numbers_);
  if (error_.isEmpty()) error_ = pointNumbersRefusal();
  if (error_.isEmpty())
    for (const auto& sheet : sheets_) sheet->finish();
  // Runs even after a failure, because this call also frees the library's memory.
  const lxw_error e = workbook_close(book_);
  book_ = nullptr;
  if (e != LXW_NO_ERROR) fail(QStringLiteral("zamknięcie"), e);
  return error_.isEmpty();
}

bool Workbook::save(const reports::OutputTarget& target, QString* error) {
  // The file is complete only once the workbook is closed, so closing comes before opening it for
  // reading.
  if (!close()) {
    *error = error_;
    return false;
  }
  QFile file(QFile::decodeName(path_));
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Nie można odczytać gotowego arkusza: %1").arg(file.errorString());
    return false;
  }
  return reports::writeDocumentFile(file, target, error);
}

}  // namespace sheets
