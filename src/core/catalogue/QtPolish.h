#pragma once

#include <QTranslator>
#include <memory>

namespace catalogue {

// Qt's own texts in Polish (standard buttons, the print dialog, the errors
// of its devices), from Qt's translations folder, or beside the program
// where it is installed with them (qt.conf names the folder). Installed in
// the application until the answer is destroyed; null when Qt's Polish
// file is missing, and Qt then speaks English.
std::unique_ptr<QTranslator> installQtPolish();

}  // namespace catalogue
