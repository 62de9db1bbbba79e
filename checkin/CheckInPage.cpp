/*
 * Constructs the check-in page, keeping only a reference to the main window.
 */
#include "checkin/CheckInPage.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

CheckInPage::CheckInPage(MainWindow &window)
    : m_window(window)
{
}
