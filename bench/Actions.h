#pragma once
// The rows of the benchmark table: each action of the program, how it is driven through the real
// widgets, what it shows, and its floor. A file of new rows (bench/Actions*.cpp, found by the
// build) defines a function giving its actions, and adds that function to kRowSources in
// bench/Benchmark.cpp; the table keeps the order of that list, then the order of each function.
// A floor gives its cells packed into a Floor::Table as it reads them (Floor::Table::of turns a
// few rows built otherwise, such as one message, into one).
//
//   std::vector<Bench::Action> exportActions(const Bench::Context &c)
//   {
//       return {Bench::byClick(c.root, "按钮_导出", {.name = "导出", .page = 2, .shownIn = "超级列表框4",
//                                                    .observe = ..., .floor = ...})};
//   }
#include "bench/Floor.h"

#include <functional>
#include <string>
#include <vector>

class MainWindow;
class QComboBox;
class QListWidget;
class QObject;
class QWidget;
class ReportListView;

namespace Bench {

using Rows = Floor::Rows;

struct Action {
    std::string name{};
    std::string key{};      // what is typed or picked, for the table
    int page = 0;         // the tab of 高级选择夹1 the action is on
    // The object name of the list the action fills with rows (a ReportListView or QListWidget);
    // empty for an action that answers with a message or drops a list down. A list action's best
    // achievable adds the cost of showing its rows in a plain list view of that list's size.
    std::string shownIn{};
    std::function<void(int run)> prepare{};      // before each program run, outside the clock
    std::function<void(int run)> act{};          // timed: the clicks and typing of the action
    std::function<void(int run)> after{};        // after each program run, outside the clock
    // Timed, with prepare and after around it as for the program: the same input with the
    // program's reaction held back. It is the widget work an action started by a click costs
    // before the program does anything (the pressed button repainted, the clicked entry
    // selected, a window the action must show), which no program can avoid, and part of the
    // best achievable. Empty for an action not started by a click; byClick fills it (and act)
    // for an action that is one click on a button.
    std::function<void(int run)> input{};
    std::function<Rows()> observe{};             // what the page shows afterwards
    std::function<void(int run)> floorPrepare{}; // before each floor run, outside the clock
    std::function<Floor::Table(int run)> floor{}; // timed: the same cells from SQLite directly
    std::function<void(int run)> floorAfter{};   // after each floor run, outside the clock
    // What the floor left, outside the clock (a file it wrote), compared with what observe gives
    // instead of the cells floor returns; for an action whose result is not rows on the screen.
    std::function<Rows()> floorObserve{};
    // On a small school only (untimed): the cells worked out another way, by the statements the
    // rules are written in; the page must show these too.
    std::function<Rows()> reference{};
    // The best statement known for the action's data work (through an index the program's own
    // statement need not use), timed as the floor is, on the file only; it shows whether a better
    // statement exists than the one the program sends. Empty for most rows.
    std::function<Floor::Table(int run)> yardstick{};
    // The target for the program's time: at most limitMs at every scale up to 4; for an action
    // whose work grows with every row (an export of the whole list), limitMs at scale 1 and in
    // proportion above it.
    double limitMs = 100;
    bool limitGrowsWithScale = false;
    // Whether the row also runs on a server although its floor changes the file: its prepare and
    // after make their set-up on the server (Context::server) when there is one.
    bool serverReady = false;
};

struct Context {
    MainWindow &window;
    QWidget *root;      // the main window
    std::string db;     // the database file the window uses (on a server: the file it was copied from)
    double scale;
    // On a server: runs statements there directly, for set-up outside the clock; empty on the file.
    std::function<void(const std::vector<std::string> &)> server{};
};

using RowSource = std::vector<Action> (*)(const Context &);

// The actions of the pages present from the start (bench/ActionsPages.cpp).
std::vector<Action> pageActions(const Context &c);
// The graduation check-out of a whole grade (bench/ActionsGraduation.cpp).
std::vector<Action> graduationActions(const Context &c);
// Exporting the resident list to .xlsx and CSV (bench/ActionsExport.cpp).
std::vector<Action> exportActions(const Context &c);
// The actions of the data management page (bench/ActionsDataPage.cpp).
std::vector<Action> dataPageActions(const Context &c);
// The changes of the room and department pages (bench/ActionsEdits.cpp).
std::vector<Action> editActions(const Context &c);
// Opening each later page for the first time, on a new window (bench/ActionsOpenPages.cpp).
std::vector<Action> pageOpenings(const Context &c);
// The check and correction of the room counts, the backup and restore, and the import of rooms
// (bench/ActionsDataTools.cpp).
std::vector<Action> dataToolActions(const Context &c);
// The stay history window (its searches, its opening from a list's context menu, the undo of a
// check-out), the room change and the correction of a resident (bench/ActionsStays.cpp).
std::vector<Action> stayActions(const Context &c);
// Printing, previewing and copying the resident list from its menu (bench/ActionsPrinting.cpp).
std::vector<Action> printingActions(const Context &c);

// ---- driving the widgets

// Lets the event loop finish what an action started: posted events, the list view's delayed
// layout (a zero timer), repaints, deferred deletions.
void settle();
// The widget of that object name under root, or else in a visible window of its own (one an
// action opened, such as the history window), or nullptr.
QWidget *findWidget(QObject *root, const char *name);
template <typename T>
T *find(QObject *root, const char *name)
{
    return dynamic_cast<T *>(findWidget(root, name));
}
void click(QWidget *button);
// Replaces the text of an edit box as typing would.
void setText(QWidget *root, const char *name, const std::string &text);
// A visible top-level window by its object name, or nullptr.
QWidget *topLevel(const char *name);

std::function<void(int)> clickOn(QWidget *root, const char *button);
// A click with the button's signals blocked: the button looks pressed and released to the user,
// and the program is not told.
void clickHeldBack(QWidget *button);
// An input with the named control's signals blocked, in the same way.
std::function<void(int)> heldBack(QWidget *root, const char *control, std::function<void(int)> input);
// From now on every file dialog answers with this file; the empty text gives back the real
// dialog.
void answerFileDialogsWith(const std::string &file);
// An import of the data page: the button clicked (the file dialog answered as set above), then
// the preview's rows without a problem imported.
std::function<void(int)> importThrough(QWidget *root, const char *button);
// The widget work of an import no program can avoid, for its best achievable: the click on its
// button held back, then a window of the preview's size listing shown (the rows the preview lists,
// made outside the clock) in a plain list view over a packed model, and the click on its import
// button.
void importHeldBack(QWidget *root, const char *button, const Floor::Table &shown);
// What an import's preview lists of a CSV file, for importHeldBack: each row's line number, its
// fields as the header line counts them, and its problems (left empty: a few rows of thousands
// have any). Made outside the clock.
Floor::Table importPreviewOf(const std::string &file);
// The action is one click on the button: its act clicks it, its input clicks it held back.
Action byClick(QWidget *root, const char *button, Action action);
Rows cellsOf(ReportListView *view);
Rows itemsOf(QListWidget *list);
Rows itemsOf(QComboBox *combo);
// What a ReportListView of that name shows.
std::function<Rows()> report(QWidget *root, const char *view);
// The texts of the message boxes shown since the run began (each is answered at once, as a desk
// that agrees: OK, or 是 to a 是/否 question).
Rows messages();
// The harness: every message box from here on is answered as above and its text kept; forgetting them.
void recordMessages();
void clearMessages();

} // namespace Bench
