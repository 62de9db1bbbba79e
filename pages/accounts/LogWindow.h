#pragma once
// The window "操作日志": the log's rows, newest first, searched by a period, an account, a 学号, a
// room and an action, with the lists' menu (export, print); and the check of the log's chain.
#include <QWidget>

class Database;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportListView;

class LogWindow : public QWidget {
    Q_OBJECT
public:
    // At most this many rows are listed, the newest; a narrower search finds older ones.
    static constexpr int kMostRows = 5000;

    explicit LogWindow(const QString &databasePath, QWidget *parent = nullptr);
    ~LogWindow() override;

private:
    void search(); // 按钮_操作日志_查询
    void check();  // 按钮_操作日志_核对

    QString m_databasePath;
    Database *m_database = nullptr;
    QCheckBox *m_byDate = nullptr;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QLineEdit *m_account = nullptr, *m_studentNo = nullptr, *m_roomNo = nullptr;
    QComboBox *m_action = nullptr;
    ReportListView *m_list = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_checked = nullptr;
};
