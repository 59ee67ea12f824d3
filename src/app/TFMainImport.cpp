#include <QProgressBar>

#include "Globals.h"
#include "PanelButton.h"
#include "TFDir.h"
#include "TFMain.h"

// The import actions of the main window.

void TFMain::LoadBtnClick() {
  LoadBtn->setPressedLook();
  if (loginGate()) {
    // wired to the import engine once it lands
  }
  fileCountRefresh();
  LoadBtn->setReleasedLook();
}

void TFMain::InsertDataBtnClick() {
  InsertDataBtn->setPressedLook();
  loginGate();
  fileCountRefresh();
  InsertDataBtn->setReleasedLook();
}

void TFMain::DeleteBtnClick() {
  DeleteBtn->setPressedLook();
  loginGate();
  DeleteBtn->setReleasedLook();
}
