/*
 * Checks how the main window and the login window present themselves to assistive technology. Two
 * tests compare a window's controls with a table of object name, role and spoken name; the third
 * operates a button through its accessible press action and looks for the effect a click would
 * have. The window pointers are null until createInstances() has run, so it comes first in each
 * test.
 */
#include <QAccessible>
#include <QTimer>

#include "AppFixture.h"
#include "PanelButton.h"
#include "TFMain.h"
#include "TPassForm.h"
#include "support/AccessibleTree.h"

namespace {

using accessibletree::Expected;
using accessibletree::expectTree;

}  // namespace

using AccessibleNames = AppFixture;

TEST_F(AccessibleNames, MainWindowButtonsAreButtonsNamedByTheirCaptions) {
  createInstances();
  expectTree(FMain, {
                        {"DatabaseBtn", QAccessible::Button, "Przeglądanie bazy danych..."},
                        {"InsertDataBtn", QAccessible::Button, "Wprowadzanie nowych wyników badań"},
                        {"LoadBtn", QAccessible::Button, "Odczyt danych z pliku ..."},
                        {"DirOptionBtn", QAccessible::Button, "Opcje folderów"},
                        {"ExitBtn", QAccessible::Button, "Wyjście"},
                    });
  QAccessibleInterface* database = QAccessible::queryAccessibleInterface(FMain->DatabaseBtn);
  EXPECT_EQ(database->text(QAccessible::Description), FMain->DatabaseBtn->toolTip());
}

TEST_F(AccessibleNames, PressActionOfAPanelButtonPressesIt) {
  createInstances();
  FMain->show();
  // The answer is queued before the press because the exit question is asked and answered inside
  // doAction(); the No it gets is why the window is still visible at the end.
  dialogs->answerNext(false);
  QAccessibleInterface* exit = accessibletree::reach(FMain, FMain->ExitBtn);
  ASSERT_NE(exit, nullptr);
  exit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Czy na pewno chcesz zakończyć pracę programu?")});
  EXPECT_TRUE(FMain->isVisible());
}

TEST_F(AccessibleNames, LoginWindowEditAndButtonsHaveTheirNames) {
  createInstances();
  expectTree(PassForm, {
                           {"PassEdit", QAccessible::EditableText, "Proszę podać hasło"},
                           {"ChangePassBtn", QAccessible::Button, "Zmiana hasła"},
                           {"OKBtn", QAccessible::Button, "OK"},
                           {"CancelBtn", QAccessible::Button, "Anuluj"},
                       });
}
