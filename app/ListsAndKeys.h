#pragma once
// What the main window's lists and edit boxes offer beyond their pages' handlers: every list's
// context menu (export, print, copy), and Enter in an edit box pressing the button it belongs to.
namespace Ui {
class MainWindow;
}

void equipListsAndKeys(Ui::MainWindow &ui);
