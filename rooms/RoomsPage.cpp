#include "rooms/RoomsPage.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

RoomsPage::RoomsPage(MainWindow &window)
    : m_window(window)
{
}
