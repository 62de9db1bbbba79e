#pragma once
// The stay windows in sight on the main window: a row of buttons in the free corner of the tab
// bar (right of the tabs, so every page keeps its controls where they are), each with its key.
// 住宿记录 (Ctrl+H) opens the picked student's stays, or everyone's when no student is picked;
// 调换宿舍 (Ctrl+T) and 修改学生信息 (F2) work on the picked student; 毕业迁出 (Ctrl+G). The picked
// student is the row selected in the resident list of the 信息查询 page. The lists' context
// menus stay as they are.
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QTabWidget;
class QWidget;
struct WindowState;

class StayTools : public QObject {
    Q_OBJECT
public:
    // The student number of the picked resident, or empty when none is picked.
    using PickedStudent = std::function<QString()>;
    // Brings the page where a student is searched and picked to the front.
    using ShowSearch = std::function<void()>;

    // Puts the buttons into the corner of tabs and the keys on window.
    StayTools(QWidget *window, QTabWidget *tabs, const WindowState &state, PickedStudent picked, ShowSearch showSearch);

    // What is said when a tool needs a student and none is picked.
    static const QString kPickFirst;

private:
    QAction *add(const char *objectName, const char *buttonName, const QString &text, const QKeySequence &key,
                 const QString &what, std::function<void()> work);
    // The picked student's number; when none is picked, says so, brings the search to the front
    // and gives the empty text.
    QString pickedOrAsk();

    QWidget *m_window;
    QWidget *m_corner;
    const WindowState &m_state;
    PickedStudent m_picked;
    ShowSearch m_showSearch;
};
