/*
 * Words file errors in Polish from one constant table searched in two ways: text() goes by the
 * error number, polish() by the sentence Qt makes of that number. Both take the first entry that
 * fits. When none does, they fall back to the wording there would have been without the table, so
 * an unlisted reason still reaches the reader.
 */
#include "results/SystemErrorText.h"

#include <QtGlobal>
#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace systemerror {

namespace {

struct Reason {
  int code;
  const char16_t* polish;
};

// The error numbers of the reasons a file operation commonly fails for.
const Reason kReasons[] = {
#ifdef Q_OS_WIN
    {ERROR_FILE_NOT_FOUND, u"nie ma takiego pliku"},
    {ERROR_PATH_NOT_FOUND, u"nie ma takiego folderu"},
    {ERROR_ACCESS_DENIED, u"brak uprawnień"},
    {ERROR_SHARING_VIOLATION, u"plik jest otwarty w innym programie"},
    {ERROR_LOCK_VIOLATION, u"plik jest otwarty w innym programie"},
    {ERROR_DISK_FULL, u"brak miejsca na dysku"},
    {ERROR_HANDLE_DISK_FULL, u"brak miejsca na dysku"},
    {ERROR_WRITE_PROTECT, u"dysk jest zabezpieczony przed zapisem"},
    {ERROR_INVALID_NAME, u"nieprawidłowa nazwa pliku"},
    {ERROR_FILENAME_EXCED_RANGE, u"za długa nazwa pliku"},
    {ERROR_FILE_EXISTS, u"plik już istnieje"},
    {ERROR_ALREADY_EXISTS, u"plik już istnieje"},
    {ERROR_NOT_READY, u"urządzenie nie jest gotowe"},
#else
    {ENOENT, u"nie ma takiego pliku ani folderu"},
    {EACCES, u"brak uprawnień"},
    {EPERM, u"brak uprawnień"},
    {ENOSPC, u"brak miejsca na dysku"},
    {EDQUOT, u"przekroczono przydział miejsca na dysku"},
    {EROFS, u"dysk jest tylko do odczytu"},
    {EISDIR, u"to folder, a nie plik"},
    {ENOTDIR, u"część ścieżki nie jest folderem"},
    {ENAMETOOLONG, u"za długa nazwa pliku"},
    {ELOOP, u"za dużo dowiązań symbolicznych w ścieżce"},
    {EEXIST, u"plik już istnieje"},
    {EMFILE, u"za dużo otwartych plików"},
    {ENFILE, u"za dużo otwartych plików"},
    {EIO, u"błąd odczytu albo zapisu na dysku"},
    {EBUSY, u"plik jest zajęty"},
    {ETXTBSY, u"plik jest w użyciu"},
    {EFBIG, u"plik jest za duży"},
    {ENXIO, u"nie ma takiego urządzenia"},
    {ENODEV, u"nie ma takiego urządzenia"},
    {EPIPE, u"odbiorca zamknął potok"},
#endif
};

}  // namespace

QString text(int code) {
  for (const Reason& r : kReasons)
    if (r.code == code) return QString::fromUtf16(r.polish);
  return qt_error_string(code);
}

QString polish(const QString& reason) {
  // Qt words a system error as qt_error_string does, in the language in use.
  const QString given = reason.trimmed();
  // The table holds numbers, not sentences, so each entry's wording is asked for anew on every
  // call: ENOENT gives "No such file or directory" in English, and a match turns it into "nie ma
  // takiego pliku ani folderu". Both sides are trimmed because a system message can end in a line
  // break.
  for (const Reason& r : kReasons)
    if (given == qt_error_string(r.code).trimmed()) return QString::fromUtf16(r.polish);
  // The reason as it came, not the trimmed copy.
  return reason;
}

}  // namespace systemerror
