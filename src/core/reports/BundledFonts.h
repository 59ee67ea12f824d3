#pragma once

#include <QStringList>

namespace reports {

// Registers the fonts in the "fonts" folder beside the program when the
// system has none of `families`: the Windows build carries Liberation Sans,
// Arial's metric twin, for systems without Arial or the windows' sans-serif
// faces (Wine). Loaded at most once; needs the GUI application to exist.
void loadBundledFontsIfMissing(const QStringList& families);

}  // namespace reports
