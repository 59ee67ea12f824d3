/*
 * Builds the data and the window that the database tests share, and gives them ways to act on it
 * like an operator. Rows go straight into the tables through the connection, past the window, and
 * countRows reads them back the same way, so a test can compare what the window shows with what is
 * stored. The input helpers send real mouse and key events to the widgets instead of calling their
 * handlers, apart from search, which first calls ClearBtnClick. SetUp runs before each test and
 * TearDown after it, so tests share no rows or window state.
 */
#include "DataBaseFixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/TableRows.h"

// The connection comes first, then the rows, and the window last, so that the window is built over
// a filled database. The order of the persons matters too: tests address them by grid row, from 0
// for AA85010112345 to 3 for DD91040422222.
void DataBaseFixture::SetUp() {
  dm = std::make_unique<TDM>(env.root() + QStringLiteral("/orbanta.sqlite"));
  addPerson("AA85010112345", "85010112345", "Łucja", "Śliwińska", 2, 1, 1);
  addPerson("BB85020254321", "85020254321", "łukasz", "ŚLIWIŃSKI", 1, 0, 0);
  addPerson("CC90030311111", "90030311111", "Anna", "O'Brien", 0, 3, 0);
  addPerson("DD91040422222", "91040422222", "Zofia", "50%_owa", 0, 0, 0);
  addResult("audimo", "AA85010112345", 1, "2005-03-01");
  addResult("audimo", "AA85010112345", 2, "2005-03-02");
  addResult("visimo", "AA85010112345", 1, "2005-04-01");
  addResult("fonimo", "AA85010112345", 1, "2005-05-01");
  addResult("audimo", "BB85020254321", 1, "2005-03-11");
  addResult("visimo", "CC90030311111", 3, "2005-04-13");
  w = std::make_unique<TFDataBase>(dm->connection());
  w->show();
}

void DataBaseFixture::TearDown() {
  // The window was given dm's connection, so it has to go before dm does.
  w.reset();
  dm.reset();
}

// The parameter w hides the window member w in this body. The three numbers are stored as given
// and are not derived from the results: CC90030311111 has W=3 but a single visimo row, with Nr 3.
void DataBaseFixture::addPerson(const char* id, const char* pesel, const char* imie, const char* nazwisko, int s, int w,
                                int m) {
  tablerows::insert(dm->connection(), QStringLiteral("person"),
                    {{QStringLiteral("Id"), QString::fromUtf8(id)},
                     {QStringLiteral("PESEL"), QString::fromUtf8(pesel)},
                     {QStringLiteral("Imie"), QString::fromUtf8(imie)},
                     {QStringLiteral("Nazwisko"), QString::fromUtf8(nazwisko)},
                     {QStringLiteral("S"), s},
                     {QStringLiteral("W"), w},
                     {QStringLiteral("M"), m}});
}

void DataBaseFixture::addResult(const char* table, const char* id, int nr, const char* date) {
  tablerows::insert(dm->connection(), QLatin1String(table),
                    {{QStringLiteral("Id"), QString::fromUtf8(id)},
                     {QStringLiteral("Nr"), nr},
                     {QStringLiteral("DataBad"), QString::fromUtf8(date)}});
}

// Counts the whole table when id is null. The table name is put into the SQL text because SQL
// cannot bind an identifier, while the id is bound as a value.
int DataBaseFixture::countRows(const char* table, const char* id) {
  if (id == nullptr)
    return dm->connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  return dm->connection()
      .selectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(QLatin1String(table)),
                   {QString::fromUtf8(id)})
      .toInt();
}

// Makes SQLite abort the deletion of each row for which the condition holds; the condition may use
// old.<column>, and the default of 1 refuses them all. The trigger is named after the table, so a
// second call for the same table in one test would clash with the first.
void DataBaseFixture::refuseDeletes(const char* table, const char* when) {
  dm->connection().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 WHEN %2 BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END")
                               .arg(QLatin1String(table), QLatin1String(when)));
}

// Reads the model, not the view, so rows scrolled out of sight are listed as well.
QStringList DataBaseFixture::column(DataGrid* grid, int column) {
  QStringList out;
  QAbstractItemModel* m = grid->model();
  for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, column)).toString();
  return out;
}

void DataBaseFixture::clickRow(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers) {
  const QModelIndex index = grid->model()->index(row, 1);
  // Has to come before visualRect: a row outside the visible part would give a point the viewport
  // does not cover.
  grid->scrollTo(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
}

void DataBaseFixture::pressCtrlDelete(DataGrid* grid) {
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
}

void DataBaseFixture::type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // The key code is 0 and the character travels as the event's text, so a letter such as Ł needs
    // no key of its own. The events are sent directly to the widget, whichever one has the focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
  }
}

// An empty argument sends no keys, so that field stays as ClearBtnClick left it.
void DataBaseFixture::search(const QString& pesel, const QString& imie, const QString& nazwisko) {
  w->ClearBtnClick();
  // Typed as the operator would: the PESEL edit's mask takes digits only.
  w->PESELEdit->setFocus();
  // In a masked edit typing starts at the cursor, so the cursor is put at the first position;
  // false means nothing gets selected.
  w->PESELEdit->home(false);
  type(w->PESELEdit, pesel);
  type(w->ImieEdit, imie);
  type(w->NazwiskoEdit, nazwisko);
  QTest::mouseClick(w->SearchBtn, Qt::LeftButton);
}
