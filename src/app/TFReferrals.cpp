/*
 * Shows a list of referrals in a read-only table and hands the same list on to printing and
 * saving. Data comes in through setReferrals(), which keeps a copy, fills the count line and the
 * table, and enables the two output buttons when there is something to put out. Printing goes
 * through the previewer the owner sets, saving through saveTable(). Both work from the kept list
 * and not from the table's cells, so list and table have to be refilled together, as
 * setReferrals() does.
 */
#include "TFReferrals.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DocumentSave.h"
#include "ScreenFit.h"
#include "sheets/SchoolSheets.h"
#include "shell/Dialogs.h"

TFReferrals::TFReferrals(const QString& databasePath, QWidget* parent) : QDialog(parent), databasePath_(databasePath) {
  setObjectName(QStringLiteral("TFReferrals"));
  setWindowTitle(QStringLiteral("Dzieci do skierowania"));

  CountLabel = new QLabel(this);
  CountLabel->setObjectName(QStringLiteral("CountLabel"));
  // Six columns, in the order of the labels below and of `cells` in setReferrals(). A new column
  // has to be added in all three places and in the bound of the loop there.
  Table = new QTableWidget(0, 6, this);
  Table->setObjectName(QStringLiteral("Table"));
  Table->setHorizontalHeaderLabels({QStringLiteral("Imię i nazwisko"), QStringLiteral("PESEL"),
                                    QStringLiteral("Szkoła"), QStringLiteral("Data badania"), QStringLiteral("System"),
                                    QStringLiteral("Wynik")});
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->verticalHeader()->setVisible(false);
  Table->horizontalHeader()->setStretchLastSection(true);
  Table->setWordWrap(true);

  const auto button = [this](const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    return b;
  };
  PrintBtn = button(QStringLiteral("PrintBtn"), QStringLiteral("Drukuj listę..."));
  SaveCsvBtn = button(QStringLiteral("SaveCsvBtn"), QStringLiteral("Zapisz listę..."));
  CloseBtn = button(QStringLiteral("CloseBtn"), QStringLiteral("Zamknij"));
  QFont bold = CloseBtn->font();
  bold.setBold(true);
  CloseBtn->setFont(bold);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PrintBtn);
  buttons->addWidget(SaveCsvBtn);
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CountLabel);
  layout->addWidget(Table, 1);
  layout->addLayout(buttons);

  connect(PrintBtn, &QPushButton::clicked, this, &TFReferrals::PrintBtnClick);
  connect(SaveCsvBtn, &QPushButton::clicked, this, &TFReferrals::SaveCsvBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
  resize(screenfit::fittedSize(this, {1000, 520}));
}

void TFReferrals::setReferrals(const QList<school::Referral>& referrals) {
  referrals_ = referrals;
  QStringList children;
  int unreadable = 0;
  for (const school::Referral& r : referrals) {
    // A child with findings in two systems has two rows but counts once: rows with the ids 7, 7
    // and 9 give 2 children and 3 results.
    if (!children.contains(r.person.Id)) children << r.person.Id;
    if (r.unreadable) ++unreadable;
  }
  CountLabel->setText(QStringLiteral("Dzieci do skierowania: %1, wyników: %2, w tym nieczytelnych: %3")
                          .arg(children.size())
                          .arg(referrals.size())
                          .arg(unreadable));
  Table->setRowCount(static_cast<int>(referrals.size()));
  for (int row = 0; row < referrals.size(); ++row) {
    const school::Referral& r = referrals[row];
    const QString cells[] = {r.person.Imie + QLatin1Char(' ') + r.person.Nazwisko,
                             r.person.PESEL,
                             school::schoolText(r.person),
                             r.dataBad,
                             school::systemWord(r.system),
                             r.unreadable ? r.findingText() : r.words.join(QLatin1Char('\n'))};
    for (int col = 0; col < 6; ++col) {
      // The table owns the item, and setItem() deletes the one that held the cell before, so the
      // list can be set again.
      auto* item = new QTableWidgetItem(cells[col]);
      if (r.unreadable) {
        item->setForeground(Qt::darkRed);
        // On a dark desktop's table dark red could not be read.
        item->setBackground(Qt::white);
      }
      item->setToolTip(cells[col]);
      Table->setItem(row, col, item);
    }
  }
  // Columns first: where the text wraps, and so how high a row must be, depends on the column
  // widths.
  Table->resizeColumnsToContents();
  Table->resizeRowsToContents();
  PrintBtn->setEnabled(!referrals.isEmpty());
  SaveCsvBtn->setEnabled(!referrals.isEmpty());
}

void TFReferrals::PrintBtnClick() {
  // Calling an empty std::function throws, so without a previewer the button does nothing.
  if (previewer_ && !referrals_.isEmpty())
    previewer_(school::referralPages(referrals_), QStringLiteral("Dzieci do skierowania"));
}

void TFReferrals::SaveCsvBtnClick() {
  const QString path = dialogs().saveFile(QStringLiteral("Zapisz listę"),
                                          QDir::home().filePath(QStringLiteral("skierowania.xlsx")), tableFileFilter());
  if (path.isEmpty()) return;
  // Both writers, one for CSV and one for a workbook sheet, read referrals_ when they are called,
  // so the list must stay unchanged until saveTable() returns.
  saveTable(
      path, databasePath_, [this](QIODevice& out) { return school::writeReferralsCsv(referrals_, out); },
      [this](sheets::Workbook& book) { return sheets::addReferralsSheet(book, referrals_); });
}
