/*
 * Checks what a screen reader gets from the database window and the school window, and whether
 * coloured text keeps enough contrast. The accessibility tests start at the window's root and
 * reach each widget through the accessible tree, then compare role, name or description with the
 * Polish text expected. The contrast tests measure either colours reported by a model or pixels
 * actually painted. Those concerned with a dark desktop swap the application's palette first,
 * build a second window under it, and put the old palette back when the test ends.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>

#include "DataBaseFixture.h"
#include "PanelButton.h"
#include "TFSchool.h"
#include "support/AccessibleTree.h"
#include "support/Contrast.h"

namespace {

using accessibletree::Expected;
using accessibletree::expectTree;

}  // namespace

using DataBaseAccessible = DataBaseFixture;

TEST_F(DataBaseAccessible, ControlsAreReadOutWithTheirRolesAndLabels) {
  expectTree(w.get(), {
                          {"PersonGrid", QAccessible::Table, "Lista badanych osób"},
                          {"AudimoGrid", QAccessible::Table, "Audimo 2005"},
                          {"VisimoGrid", QAccessible::Table, "Visimo 2005"},
                          {"FonimoGrid", QAccessible::Table, "Fonimo 2005"},
                          {"PESELEdit", QAccessible::EditableText, "PESEL"},
                          {"ImieEdit", QAccessible::EditableText, "Imię"},
                          {"NazwiskoEdit", QAccessible::EditableText, "Nazwisko"},
                          {"SearchBtn", QAccessible::Button, "Szukaj"},
                          {"AudimoShowBtn", QAccessible::Button, "Prezentacja wyników..."},
                          {"VisimoShowBtn", QAccessible::Button, "Prezentacja wyników..."},
                          {"FonimoShowBtn", QAccessible::Button, "Prezentacja wyników..."},
                          {"DeleteAudimoBtn", QAccessible::Button, "Usuń..."},
                          {"DeleteVisimoBtn", QAccessible::Button, "Usuń..."},
                          {"DeleteFonimoBtn", QAccessible::Button, "Usuń..."},
                          {"CloseBtn", QAccessible::Button, "Zamknij"},
                      });
}

TEST_F(DataBaseAccessible, ButtonsOfTheSameCaptionSayWhoseResultsTheyAreFor) {
  // Both buttons of a system share its title as the expected description, because their captions
  // repeat across the three systems and cannot tell them apart.
  const std::pair<PanelButton*, const char*> buttons[] = {
      {w->AudimoShowBtn, "Audimo 2005"},   {w->DeleteAudimoBtn, "Audimo 2005"}, {w->VisimoShowBtn, "Visimo 2005"},
      {w->DeleteVisimoBtn, "Visimo 2005"}, {w->FonimoShowBtn, "Fonimo 2005"},   {w->DeleteFonimoBtn, "Fonimo 2005"},
  };
  for (const auto& [button, system] : buttons) {
    QAccessibleInterface* i = accessibletree::reach(w.get(), button);
    // Stops the test here when the button is not in the tree, as the next line dereferences the
    // pointer.
    ASSERT_NE(i, nullptr) << button->objectName().toStdString();
    EXPECT_EQ(i->text(QAccessible::Description).toStdString(), system) << button->objectName().toStdString();
  }
}

TEST_F(DataBaseAccessible, CurrentRowMarkIsReadAsWordsNotAsItsGlyph) {
  w->show();
  w->PersonGrid->setFocus();
  // Makes row 0 the current one, so row 1 can serve below as the unmarked row to compare with.
  w->PersonGrid->selectRow(0);
  QAccessibleInterface* grid = accessibletree::reach(w.get(), w->PersonGrid);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->tableInterface(), nullptr);
  QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, 1);
  ASSERT_NE(cell, nullptr);
  // Kept as a named local so that it outlives the cell list, which is taken from it by reference
  // on the next line.
  const accessibletree::RowHeaders rowHeaders(cell);
  const QList<QAccessibleInterface*>& headers = rowHeaders.cells();
  // A fatal check, since front() on an empty list is undefined.
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(accessibletree::name(headers.front()), QStringLiteral("bieżący wiersz"));
  // The row's description is the title's text, which the glyph is kept out of.
  EXPECT_EQ(grid->tableInterface()->rowDescription(0), QString());
  // It is still seen: painted in the current row's title, and only there.
  QHeaderView* rows = w->PersonGrid->verticalHeader();
  // Gives the area of one row's title in the header's own coordinates. The section position is
  // relative to the viewport, hence the final shift by the viewport's place in the header. Three
  // pixels come off each side to keep borders out of the measurement: a section 20 pixels high at
  // position 20 is measured from 23 over 14 pixels.
  const auto inside = [rows](int row) {
    return QRect(0, rows->sectionViewportPosition(row), rows->width(), rows->sectionSize(row))
        .adjusted(3, 3, -3, -3)
        .translated(rows->viewport()->pos());
  };
  EXPECT_GE(contrast::rendered(rows, inside(0)), 4.5) << "no mark in the current row's title";
  // The limit is low because a title without a mark is nearly one plain colour, and equal colours
  // have a ratio of 1.
  EXPECT_LT(contrast::rendered(rows, inside(1)), 1.5) << "a mark in another row's title";
  QAccessibleInterface* other = grid->tableInterface()->cellAt(1, 1);
  ASSERT_NE(other, nullptr);
  const accessibletree::RowHeaders otherHeaders(other);
  for (QAccessibleInterface* h : otherHeaders.cells()) EXPECT_EQ(accessibletree::name(h), QString());
}

TEST_F(DataBaseAccessible, SchoolFieldsAreNamedByTheirOwnLabels) {
  // A local object, so it is destroyed before TearDown resets the window it was given.
  TFSchool school(*dm, w.get());
  expectTree(&school, {
                          {"SzkolaNrEdit", QAccessible::EditableText, "nr"},
                          {"KodEdit", QAccessible::EditableText, "kod"},
                          {"OdDate", QAccessible::SpinBox, "Data badania od"},
                          {"DoDate", QAccessible::SpinBox, "Data badania do"},
                      });
}

TEST_F(DataBaseAccessible, ColouredTitlesStayReadableOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  // Runs on every way out of the test, a failed ASSERT included, so later tests do not inherit the
  // dark palette. It is declared before the window, so the window is destroyed first and the
  // palette comes back after it.
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  QApplication::setPalette(contrast::darkDesktop());
  // Built after the palette change, so that colours chosen during construction are chosen under
  // the dark palette. The fixture's own window was built before it.
  TFDataBase dark(*dm);
  for (DataGrid* grid : {dark.PersonGrid, dark.AudimoGrid, dark.VisimoGrid, dark.FonimoGrid}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    QAbstractItemModel* m = grid->model();
    int coloured = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QVariant background = m->headerData(c, Qt::Horizontal, Qt::BackgroundRole);
      // A column for which the model gives no background yields an invalid variant, which cannot
      // convert to a brush. Such a title is not coloured and is skipped.
      if (!background.canConvert<QBrush>()) continue;
      ++coloured;
      // The title's text is the model's colour where it gives one, else the palette's.
      const QVariant foreground = m->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
      const QColor text = foreground.canConvert<QBrush>()
                              ? foreground.value<QBrush>().color()
                              : grid->horizontalHeader()->palette().color(QPalette::ButtonText);
      EXPECT_GE(contrast::ratio(text, background.value<QBrush>().color()), 4.5) << "column " << c;
    }
    // Makes sure the contrast check above ran: with no coloured title the loop would pass without
    // comparing anything.
    EXPECT_EQ(coloured, 1);
  }
}

TEST_F(DataBaseAccessible, WhyAGridCannotBeReadStaysReadableOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  QApplication::setPalette(contrast::darkDesktop());
  TFDataBase dark(*dm);
  dark.StatusLabel->setText(QStringLiteral("Nie można odczytać listy osób: brak połączenia"));
  // Measures the whole label as painted, so the text and the background behind it both count,
  // wherever their colours come from.
  EXPECT_GE(contrast::rendered(dark.StatusLabel, dark.StatusLabel->rect()), 4.5);
}
