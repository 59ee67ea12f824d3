#pragma once

class QWidget;

// Moves a top-level window so that it stands in the middle of the available
// area of the screen it is on (or the primary screen), frame included.
void centreOnScreen(QWidget* window);
