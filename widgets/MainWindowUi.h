#pragma once
// The main window's controls, each under its object name: the window with its tab control, the
// first page (入住管理) and the footer from one layout file, and each later page from a layout
// file of its own. A later page's controls are made when the page is first shown (or when the
// window is asked for all its controls); until then its members are null.
#include "ui_AboutPage.h"
#include "ui_DepartmentsPage.h"
#include "ui_MainWindow.h"
#include "ui_QueriesPage.h"
#include "ui_RoomsPage.h"

namespace Ui {
// Made with value-initialisation (new MainWindow()), so that the members of the pages not yet
// built start as null pointers.
class MainWindow : public MainWindowForm, public RoomsPageForm, public QueriesPageForm, public DepartmentsPageForm, public AboutPageForm {
};
} // namespace Ui
