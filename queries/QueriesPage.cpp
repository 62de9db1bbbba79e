#include "queries/QueriesPage.h"

#include "app/MainWindow.h"
#include "ui_MainWindow.h"

QueriesPage::QueriesPage(MainWindow &window)
    : m_window(window)
{
}
