#pragma once
// The window "毕业迁出": picks a grade (the beginning of 班级, "2022级") or a 院系, lists the
// residents it takes, and after one confirmation checks all of them out in one transaction, with
// a progress bar while the rows are written. Its own connection.
#include "core/StayMoves.h"

#include <QWidget>

class Database;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class ReportListView;

class GraduationWindow : public QWidget {
    Q_OBJECT
public:
    explicit GraduationWindow(const QString &databasePath);
    ~GraduationWindow() override;

    Database &database() { return *m_database; }

private:
    void loadChoices();
    void listLeavers(); // 按钮_毕业迁出_列出
    void confirm();     // 按钮_毕业迁出_确认
    StayMoves::Leavers picked() const;

    QString m_databasePath;
    Database *m_database = nullptr;
    QRadioButton *m_byGrade = nullptr;
    QRadioButton *m_byDepartment = nullptr;
    QComboBox *m_grade = nullptr;
    QComboBox *m_department = nullptr;
    QPushButton *m_list = nullptr;
    ReportListView *m_leavers = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_confirm = nullptr;
    // What the list shows: who was asked for and the student numbers listed.
    StayMoves::Leavers m_listed;
    QStringList m_listedNumbers;
};
