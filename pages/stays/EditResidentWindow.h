#pragma once
// The window "修改学生信息": corrects a resident's details after check-in (a typo in the name, a
// class or department changed, a new phone). It offers the check-in form's fields and pickers,
// filled from the stored row, and saves them in one transaction on 保存. The room is shown but
// not changed here (a move is a room change). Modal to the program while open; its own
// connection, opened only while it reads or writes.
#include <QWidget>

class Database;
class DropDownComboBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class EditResidentWindow : public QWidget {
    Q_OBJECT
public:
    EditResidentWindow(const QString &databasePath, const QString &studentNo);
    ~EditResidentWindow() override;

    Database &database() { return *m_database; }
    // False when the student could not be read; the window has then said why and is to close.
    bool loaded() const { return m_loaded; }

signals:
    // The correction was stored: the student once under oldStudentNo is now under newStudentNo
    // (the same number when it was not changed).
    void saved(const QString &oldStudentNo, const QString &newStudentNo);

private:
    void load();
    void save(); // 按钮_修改学生信息_保存
    // 组合框_修改学生信息_院系 and _专业 refilled from the departments as they drop down.
    void fillDepartments();
    void fillMajors();

    QString m_databasePath;
    QString m_studentNo;
    QString m_roomNo; // as read when the window opened, for the gender question
    bool m_loaded = false;
    Database *m_database = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_gender = nullptr;
    DropDownComboBox *m_department = nullptr;
    DropDownComboBox *m_major = nullptr;
    QLineEdit *m_number = nullptr;
    QComboBox *m_grade = nullptr;
    QComboBox *m_class = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_room = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
