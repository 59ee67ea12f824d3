/*
 * Loads Qt's Polish texts and installs them only when the load succeeds, so a null answer leaves
 * the application unchanged.
 */
#include "catalogue/QtPolish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace catalogue {

std::unique_ptr<QTranslator> installQtPolish() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  // Qt takes no ownership here; the caller's pointer keeps it alive.
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace catalogue
