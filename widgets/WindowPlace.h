#pragma once
// Our own windows (the stay history, the room change, the graduation, the import preview ...):
// each opens centred on the window it belongs to, at the size the user last gave it (its
// standard size the first time), always within the screen's free area (a 1366×768 screen
// included), and its size is kept when it is closed, for the next time. Sizes are kept per
// window name in the user's settings.
#include <QSize>

class QWidget;

namespace WindowPlace {

// Sizes and places window before it is first shown; over is the window it belongs to (none:
// the active window, else the screen's centre).
void open(QWidget *window, QWidget *over, QSize standard);

} // namespace WindowPlace
