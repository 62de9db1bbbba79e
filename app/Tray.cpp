#include "app/Tray.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

Tray::Tray(MainWindow &window)
    : m_window(window)
{
}
