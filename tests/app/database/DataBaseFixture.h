#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "TFDataBase.h"
#include "db/TDM.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

// The database window over a small database: four persons with Polish
// names, results of all three systems for some of them.
//
//   AA85010112345  Łucja  Śliwińska  S=2 W=1 M=1  hearing 1, 2; vision 1; speech 1
//   BB85020254321  łukasz ŚLIWIŃSKI  S=1          hearing 1
//   CC90030311111  Anna   O'Brien    S=0 W=3      vision 3
//   DD91040422222  Zofia  50%_owa    none
class DataBaseFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void addPerson(const char* id, const char* pesel, const char* imie, const char* nazwisko, int s, int w, int m);
  void addResult(const char* table, const char* id, int nr, const char* date);
  // The models the window's grids show, and the keys of their current rows.
  TableGridModel& persons() const { return *w->PersonGrid->gridModel(); }
  static TableGridModel& model(DataGrid* grid) { return *grid->gridModel(); }
  static QString currentId(DataGrid* grid) { return grid->gridModel()->current().key.value(0).toString(); }
  static int currentNr(DataGrid* grid) { return grid->gridModel()->current().key.value(1).toInt(); }
  int countRows(const char* table, const char* id = nullptr);
  void refuseDeletes(const char* table, const char* when = "1");

  // What a grid lists in its first column, in order.
  static QStringList column(DataGrid* grid, int column = 0);
  // A mouse click on a row of a grid, with keyboard modifiers.
  static void clickRow(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static void pressCtrlDelete(DataGrid* grid);
  // Types text key by key, letters beyond ASCII included.
  static void type(QWidget* widget, const QString& text);
  void search(const QString& pesel, const QString& imie, const QString& nazwisko);
  QStringList boxTexts() const { return dialogs.texts(); }

  TestEnvironment env;
  ScriptedDialogs dialogs;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFDataBase> w;
};
