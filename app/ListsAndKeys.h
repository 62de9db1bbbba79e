#pragma once
// What the main window's lists and edit boxes offer beyond their pages' handlers: every list's
// context menu (export, print, copy), and Enter in an edit box pressing the button it belongs to.
namespace Ui {
class MainWindow;
}

// For the page of that index, once its controls are made.
void equipListsAndKeys(Ui::MainWindow &ui, int page);
