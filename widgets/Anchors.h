#pragma once
// Controls placed at fixed places that follow their window when it grows: each keeps the place
// and size it is designed with while the window has its designed size, and takes a share of
// every pixel the window gains beyond it: moving right or down, or growing wider or taller. A
// window smaller than designed leaves its controls at their designed places and sizes.
#include <QRect>
#include <QSize>
#include <initializer_list>

class QWidget;

namespace Anchors {

// The share of the container's growth a control takes, each from 0 to 1.
struct Share {
    double right = 0;  // moves right by this share of the added width
    double down = 0;   // moves down by this share of the added height
    double wider = 0;  // grows wider by this share of the added width
    double taller = 0; // grows taller by this share of the added height
};

inline constexpr Share kGrow{0, 0, 1, 1};        // takes all the room (a list)
inline constexpr Share kGrowWide{0, 0, 1, 0};    // grows wider only
inline constexpr Share kStayBelow{0, 1, 0, 0};   // moves down, same size
inline constexpr Share kStayRight{1, 0, 0, 0};   // moves right, same size
inline constexpr Share kBelowAndWide{0, 1, 1, 0}; // moves down and grows wider

struct Rule {
    QWidget *control;
    Share share;
};

// The size a window is designed with (its controls' places are for that size); a window without
// one counts from its size when its controls first follow it.
void setDesignedSize(QWidget *window, QSize size);

// From now on, the controls (children of container, at their designed places) follow the size
// of container's window with their shares; they are placed whenever container is resized.
void follow(QWidget *container, std::initializer_list<Rule> rules);

// Where a control stands at the designed size (its present place when it follows nothing).
QPoint designedPosition(const QWidget *control);
// Moves the place a control stands at the designed size (it keeps its share of the growth).
void moveDesignedPosition(QWidget *control, QPoint position);

} // namespace Anchors
