#pragma once
// The window "调换宿舍": moves one resident into another room. It shows the student, the rooms of
// the student's gender with a free place (a pick copies the number into the box), and changes the
// room on 确认 with the check-in rules. Modal to the program while open; its own connection.
#include <QWidget>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportListView;

class RoomChangeWindow : public QWidget {
    Q_OBJECT
public:
    RoomChangeWindow(const QString &databasePath, const QString &studentNo);
    ~RoomChangeWindow() override;

    Database &database() { return *m_database; }
    // False when the student could not be read; the window has then said why and closes.
    bool loaded() const { return m_loaded; }

private:
    void load();
    void confirm(); // 按钮_调换宿舍_确认

    QString m_databasePath;
    QString m_studentNo;
    bool m_loaded = false;
    QString m_who, m_fromRoom; // 姓名(学号) and the room the student lives in, as loaded
    Database *m_database = nullptr;
    QLabel *m_student = nullptr;
    ReportListView *m_rooms = nullptr;
    QLineEdit *m_newRoom = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
