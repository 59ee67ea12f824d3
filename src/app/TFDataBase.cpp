#include "TFDataBase.h"

#include "AppFonts.h"
#include "catalogue/Catalogue.h"

TFDataBase::TFDataBase(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FDataBase"));
  setWindowTitle(catalogue::caption(catalogue::Caption::DatabaseTitle));
  setFont(appfonts::windowDefault());
  resize(800, 560);
}
