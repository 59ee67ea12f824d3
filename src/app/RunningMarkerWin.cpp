// Windows only: while the program runs, it holds a named mutex by which its
// installer and uninstaller see that it runs and refuse to replace or remove
// its files meanwhile. The name is the installer's too (installer.nsi.in).
// Linked into orbanta.exe alone, so it is made before main() and closed by
// Windows at exit; the tests and orbanta-cli do not hold it.
#include <windows.h>

namespace {

// Global\: an installer started by an administrator in another session sees it too.
const HANDLE runningMarker = CreateMutexW(nullptr, FALSE, L"Global\\Orbanta.Running");

}  // namespace
