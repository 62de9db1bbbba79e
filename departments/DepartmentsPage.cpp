#include "departments/DepartmentsPage.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

DepartmentsPage::DepartmentsPage(MainWindow &window)
    : m_window(window)
{
}
