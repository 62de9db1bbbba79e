#pragma once
class QApplication;

// The style and font every window of the program is drawn with, chosen so that the Chinese
// captions fit the controls' fixed sizes.
void applyAppearance(QApplication &app);
