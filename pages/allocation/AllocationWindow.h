#pragma once
// The window "新生分配" (窗口_新生分配): places the students waiting for a room in one step. The
// rooms to use are narrowed by number and gender and ticked; "生成方案" computes a plan (with a
// progress bar and 取消) shown student by student with the reason of each placement, room by room,
// and summed up; a student can be moved to another room of the plan (a broken rule asks first)
// and stays there when the plan is computed again for the rest; "确认分配" stores the plan as one
// numbered run, and "撤销本次分配" undoes the last run. Its own connection.
#include "core/Allocation.h"

#include <QWidget>

class Database;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class ReportListView;

class AllocationWindow : public QWidget {
    Q_OBJECT
public:
    explicit AllocationWindow(const QString &databasePath);
    ~AllocationWindow() override;

    // Reads the waiting students and the rooms again; false when the read failed (said).
    bool load();

private:
    void fillRoomList();  // the tick list from the filter
    void generate();      // 按钮_分配_生成方案
    void showPlan();
    void moveStudent();   // 按钮_分配_调整
    void confirm();       // 按钮_分配_确认
    void undoLast();      // 按钮_分配_撤销
    void reserveRoom(bool locked, bool free); // 按钮_分配_预留, 按钮_分配_锁定, 按钮_分配_解除
    Allocation::Input chosenInput(std::vector<int> &roomIndex) const;

    QString m_databasePath;
    Database *m_database = nullptr;
    Allocation::Data m_data;
    // The plan shown: over the input of the rooms chosen when it was made.
    Allocation::Input m_planInput;
    Allocation::Plan m_plan;
    std::vector<int> m_assignment; // per student of m_planInput: room index, or -1
    std::vector<bool> m_fixed;     // placements the user made, kept by the next run
    bool m_cancelled = false;
    bool m_running = false;

    QLabel *m_waiting = nullptr;
    QLineEdit *m_filter = nullptr;
    QComboBox *m_gender = nullptr;
    QListWidget *m_rooms = nullptr;
    QLineEdit *m_reservedDepartment = nullptr;
    QLineEdit *m_reservedGrade = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    ReportListView *m_preview = nullptr;
    ReportListView *m_perRoom = nullptr;
    ReportListView *m_problems = nullptr;
    QLabel *m_summary = nullptr;
    QLineEdit *m_target = nullptr;
    QPushButton *m_move = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_undo = nullptr;
};

// Opens the window over `over`, read for the first time; null when the read failed (said).
AllocationWindow *openAllocation(const QString &databasePath, QWidget *over);
