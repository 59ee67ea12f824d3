// The reason a file cannot be used is Polish whatever the language of the
// environment, as Qt and the system word it.

#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <clocale>
#include <string>

#include "results/SystemErrorText.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

namespace {

// Runs `check` under each language the machine has, then restores its own.
template <class Check>
void inEachLanguage(Check check) {
  // The name is copied because setlocale returns a pointer to storage that the calls below may
  // overwrite.
  const std::string kept = std::setlocale(LC_ALL, nullptr);
  for (const char* language : {"C.UTF-8", "pl_PL.UTF-8"}) {
    // A null result means the machine lacks this language and the locale is left as it was, so the
    // check is not run for it.
    if (std::setlocale(LC_ALL, language) == nullptr) continue;
    SCOPED_TRACE(language);
    check();
  }
  std::setlocale(LC_ALL, kept.c_str());
}

TEST(SystemErrorText, QtsReasonsForAFileAreToldInPolish) {
  SKIP_ON_WINDOWS("Windows words its reasons in the language it is installed in");
  TestEnvironment env;
  // An ordinary file, so that the case /plik/w.csv fails because a parent is not a folder, which
  // is another error than a missing path.
  TestEnvironment::writeFile(env.root() + QStringLiteral("/plik"), "x");
  inEachLanguage([&] {
    const struct {
      QString path;
      QIODevice::OpenMode mode;
      const char16_t* reason;
    } cases[] = {
        {env.root() + QStringLiteral("/brak/plik.csv"), QIODevice::WriteOnly, u"nie ma takiego pliku ani folderu"},
        {env.root() + QStringLiteral("/brak.txt"), QIODevice::ReadOnly, u"nie ma takiego pliku ani folderu"},
        {env.root() + QStringLiteral("/plik/w.csv"), QIODevice::WriteOnly, u"część ścieżki nie jest folderem"},
    };
    for (const auto& c : cases) {
      QFile file(c.path);
      // A failed ASSERT returns from the lambda only, so inEachLanguage still goes on to restore
      // the locale.
      ASSERT_FALSE(file.open(c.mode)) << c.path.toStdString();
      EXPECT_EQ(systemerror::polish(file.errorString()).toStdString(), QString::fromUtf16(c.reason).toStdString())
          << file.errorString().toStdString();
    }
    // QSaveFile opens a temporary file beside its target and has its own error string, so the
    // missing folder is checked through it as well.
    QSaveFile saved(env.root() + QStringLiteral("/brak/plik.pdf"));
    ASSERT_FALSE(saved.open(QIODevice::WriteOnly));
    EXPECT_EQ(systemerror::polish(saved.errorString()).toStdString(), "nie ma takiego pliku ani folderu");
  });
}

TEST(SystemErrorText, TheCommonErrorNumbersAreToldInPolish) {
  SKIP_ON_WINDOWS("Windows has error numbers of its own");
  inEachLanguage([] {
    const struct {
      int code;
      const char* reason;
    } cases[] = {{ENOENT, "nie ma takiego pliku ani folderu"},
                 {EACCES, "brak uprawnień"},
                 {ENOSPC, "brak miejsca na dysku"},
                 {EROFS, "dysk jest tylko do odczytu"},
                 {EISDIR, "to folder, a nie plik"}};
    // Each number is told in two ways that must agree: straight from the number, and by
    // translating Qt's text, which can come from the system and then follows the language set
    // here.
    for (const auto& c : cases) {
      EXPECT_EQ(systemerror::text(c.code).toStdString(), c.reason);
      // The same reason as Qt words it.
      EXPECT_EQ(systemerror::polish(qt_error_string(c.code)).toStdString(), c.reason);
    }
  });
}

TEST(SystemErrorText, AReasonOfItsOwnStaysAsItIs) {
  EXPECT_EQ(systemerror::polish(QStringLiteral("plik zmienił się w trakcie odczytu")),
            QStringLiteral("plik zmienił się w trakcie odczytu"));
}

}  // namespace
