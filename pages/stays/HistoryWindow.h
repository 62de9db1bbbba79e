#pragma once
// The window "住宿记录": the stays of a student or of a room, past and present, newest first,
// with a search by 学号, 姓名 or 宿舍号 and a period, and the undo of a check-out. It carries its
// own database connection, opened only while it reads or writes.
#include "core/StayHistory.h"
#include "data/Statements.h"

#include <QWidget>
#include <vector>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportListView;

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // Opens on the stays the filter finds (one student's or one room's, compared exactly).
    HistoryWindow(const QString &databasePath, const Sql::StayFilter &filter);
    ~HistoryWindow() override;

    Database &database() { return *m_database; }

private:
    void search();        // 按钮_住宿记录_查询
    void undoCheckOut();  // 按钮_住宿记录_撤销迁出
    void showStays(const Sql::StayFilter &filter);
    void readStaysAgain(); // the stays of m_filter, without any message

    QString m_databasePath;
    Database *m_database = nullptr;
    Sql::StayFilter m_filter; // what the list shows, for showing it again after an undo
    QComboBox *m_column = nullptr;
    QLineEdit *m_key = nullptr;
    QCheckBox *m_byDate = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_search = nullptr;
    ReportListView *m_list = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_status = nullptr;
};
