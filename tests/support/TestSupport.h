#pragma once
// What the tests share: a fresh database file per test, a peek into that file through a
// connection of the test's own, the message-box recorder, and finding controls by name.
#include "widgets/Messages.h"
#include "widgets/ReportListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <deque>
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#endif
#include <memory>

class MainWindow;
class ReportListView;
class ConfirmWindow;
class Database;

namespace TestSupport {

// A folder holding a copy of the empty delivered database as Sorvane.mdb.
//
// When SORVANE_TEST_PGHOST names a PostgreSQL server (a host, or the folder of its socket; with
// SORVANE_TEST_PGPORT and SORVANE_TEST_PGUSER, default 5432 and postgres), every workspace
// stands on that server instead: it gets a fresh database of its own with the three tables, the
// folder holds a Sorvane.conf naming it (and no Sorvane.mdb), and exec, rows, scalar and
// snapshot go to that database. The database is dropped when the workspace ends.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    QString dir() const { return m_dir.path(); }
    QString databasePath() const;
    // Whether workspaces stand on a server in this run.
    static bool onServer();
    // The server database of this workspace (empty on the file).
    QString serverDatabase() const { return m_serverDatabase; }
    // Runs statements on the file through a connection of the test's own; fails the test on error.
    void exec(const QString &sql) const;
    void execAll(const QStringList &sql) const;
    // Every row of a query as texts (NULL as "<null>"), in the order the database gives them.
    QList<QStringList> rows(const QString &sql) const;
    QString scalar(const QString &sql) const;
    // The whole content of every table, to compare before and after an action.
    QString snapshot() const;

private:
    QTemporaryDir m_dir;
    QString m_serverDatabase;
    QString m_peekName; // the server connection of exec/rows, kept for the workspace's life
};

// Connection settings of the test server, for tests that talk to it beyond a workspace.
struct TestServer {
    QString host;
    int port = 5432;
    QString user;
    static TestServer fromEnvironment();
    // A Qt connection to one of its databases, opened under the given connection name.
    bool connect(const QString &connectionName, const QString &database) const;
    // Creates an empty database (no tables); gives its name.
    QString createDatabase() const;
    void dropDatabase(const QString &name) const;
    // Runs the server's table definitions on a database.
    void createTables(const QString &database) const;
};

// Records every message box and answers it: questions take the queued answers; otherwise OK, or
// their default where that is 否 (a 是/否 question) or 取消 (a question that cannot be taken back).
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    QList<Messages::Box> boxes;
    std::deque<Messages::Answer> answers;
    // The answer to a 是/否 question when none is queued.
    Messages::Answer unqueuedYesNo = Messages::Answer::No;
    // With a connection watched, whether it was open when each box came up: a box waits for a
    // person, and nothing may be held meanwhile.
    const Database *watched = nullptr;
    QList<bool> openWhileShown;
    void clear() { boxes.clear(); openWhileShown.clear(); }
    QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
};

// The texts of message boxes, in order.
QStringList texts(const QList<Messages::Box> &boxes);

// A control by its object name; fails loudly when there is none.
template <typename T>
T *child(QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

// Types text into a line edit as a user would (focus, clear, keys).
void typeInto(QWidget *edit, const QString &text);
// Clicks a button with the mouse.
void click(QWidget *button);
// Picks an item of a combo box by its index, as the user's pick does.
void pick(QWidget *combo, int index);

// Every confirmation window on the screen, and the first of them (or null).
QList<ConfirmWindow *> openConfirmWindows();
QWidget *confirmWindow();

// A visible top-level window by its object name (the newest one).
template <typename T>
T *window(const QString &name)
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            found = qobject_cast<T *>(w);
    }
    return found;
}

// Right-clicks a row of a list (or below its rows when row is -1) and picks an entry of the menu.
inline void contextMenu(ReportListView *list, int row, const QString &entry)
{
    const QPoint pos = row >= 0 ? list->visualRect(list->model()->index(row, 0)).center()
                                : QPoint(5, list->viewport()->height() - 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = list->findChild<QMenu *>("菜单_列表")) && menu->isVisible());
    for (QAction *a : menu->actions()) {
        if (a->text() == entry) {
            QVERIFY2(a->isEnabled(), qPrintable(entry));
            menu->close();
            a->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no menu entry " + entry));
}

// Another desk in the middle of a write: a connection of its own that holds the file's write
// lock until it goes (rolling back what it wrote) or commits.
class AnotherDeskWriting {
public:
    explicit AnotherDeskWriting(const QString &databasePath);
    ~AnotherDeskWriting();
    AnotherDeskWriting(const AnotherDeskWriting &) = delete;
    AnotherDeskWriting &operator=(const AnotherDeskWriting &) = delete;
    // A statement inside the other desk's open transaction; fails the test on error.
    void exec(const QString &sql);
    // Commits and lets the lock go.
    void commit();

private:
    QString m_name;
    bool m_open = true;
};

// For every room: its stored 已住人数 and how many residents live in it. A check-in or check-out
// done whole moves both by the same amount.
struct RoomCount {
    qint64 occupancy = 0;
    qint64 residents = 0;
};
using RoomCounts = QMap<QString, RoomCount>;
RoomCounts roomCounts(const Workspace &ws);
// The rooms whose 已住人数 is not the number of residents naming them, described (none: empty).
QStringList countsOff(const Workspace &ws);
// The rooms whose occupancy moved by another amount than their residents did, described.
QStringList driftedRooms(const RoomCounts &start, const RoomCounts &now);

// What a report list shows: every row with the cells of all its columns, or one column.
QList<QStringList> shownRows(const ReportListView *list);
QStringList shownColumn(const ReportListView *list, int column);

// While it lives, this thread works without the power to override file permissions that root
// has, so a read-only file or folder is read-only for it too (the tests run as root). The
// program's work under test runs on this thread.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

private:
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
#endif
};

} // namespace TestSupport

// For a test about the database file itself (missing, damaged, read-only, locked by SQLite): it
// has no meaning on a server and is skipped there.
#define SORVANE_SKIP_ON_SERVER()                                                                      \
    do {                                                                                              \
        if (TestSupport::Workspace::onServer())                                                       \
            QSKIP("about the database file itself; not run on the server");                          \
    } while (false)

// Test main: offscreen platform by default, the program's own look, then the test class.
#define SORVANE_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char **argv)                                                                   \
    {                                                                                                 \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                           \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                  \
        QApplication app(argc, argv);                                                                 \
        TestSupport::prepareApplication(app);                                                         \
        TestClass tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                    \
        return QTest::qExec(&tc, argc, argv);                                                         \
    }

class QApplication;
namespace TestSupport {
void prepareApplication(QApplication &app);
}
