#include "checkin/DepartmentPickers.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

DepartmentPickers::DepartmentPickers(MainWindow &window)
    : m_window(window)
{
}
