#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <cmath>

#include "DataBaseFixture.h"
#include "PanelButton.h"
#include "TFSchool.h"
#include "support/AccessibleTree.h"

namespace {

struct Expected {
  const char* objectName;
  QAccessible::Role role;
  const char* name;
};

void expectTree(QWidget* window, std::initializer_list<Expected> table) {
  for (const Expected& e : table) {
    SCOPED_TRACE(e.objectName);
    QWidget* widget = window->findChild<QWidget*>(QLatin1String(e.objectName));
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* i = accessibletree::reach(window, widget);
    ASSERT_NE(i, nullptr) << "not in the window's accessibility tree";
    EXPECT_EQ(i->role(), e.role);
    EXPECT_EQ(accessibletree::name(i).toStdString(), e.name);
  }
}

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(45, 45, 45));
  p.setColor(QPalette::WindowText, Qt::white);
  p.setColor(QPalette::Base, QColor(30, 30, 30));
  p.setColor(QPalette::Text, Qt::white);
  p.setColor(QPalette::Button, QColor(53, 53, 53));
  p.setColor(QPalette::ButtonText, Qt::white);
  return p;
}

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

TEST_F(DataBaseAccessible, CurrentRowMarkIsReadAsWordsNotAsItsGlyph) {
  w->show();
  w->PersonGrid->setFocus();
  w->PersonGrid->selectRow(0);
  QAccessibleInterface* grid = accessibletree::reach(w.get(), w->PersonGrid);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->tableInterface(), nullptr);
  QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, 1);
  ASSERT_NE(cell, nullptr);
  const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->rowHeaderCells();
  ASSERT_EQ(headers.size(), 1);
  EXPECT_EQ(accessibletree::name(headers.front()), QStringLiteral("bieżący wiersz"));
  QAccessibleInterface* other = grid->tableInterface()->cellAt(1, 1);
  ASSERT_NE(other, nullptr);
  for (QAccessibleInterface* h : other->tableCellInterface()->rowHeaderCells())
    EXPECT_EQ(accessibletree::name(h), QString());
}

TEST_F(DataBaseAccessible, SchoolFieldsAreNamedByTheirOwnLabels) {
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
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  QApplication::setPalette(darkPalette());
  TFDataBase dark(*dm);
  for (DataGrid* grid : {dark.PersonGrid, dark.AudimoGrid, dark.VisimoGrid, dark.FonimoGrid}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    QAbstractItemModel* m = grid->model();
    int coloured = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QVariant background = m->headerData(c, Qt::Horizontal, Qt::BackgroundRole);
      if (!background.canConvert<QBrush>()) continue;
      ++coloured;
      // The title's text is the model's colour where it gives one, else the palette's.
      const QVariant foreground = m->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
      const QColor text = foreground.canConvert<QBrush>()
                              ? foreground.value<QBrush>().color()
                              : grid->horizontalHeader()->palette().color(QPalette::ButtonText);
      EXPECT_GE(contrast(text, background.value<QBrush>().color()), 4.5) << "column " << c;
    }
    EXPECT_EQ(coloured, 1);
  }
}
