#pragma once
// The window "账号与权限": the accounts with their roles. A 管理员 (or anyone, while no account
// exists: the first account made is a 管理员) makes accounts, resets another's password, sets a
// role and removes an account; every signed-in account changes its own password.
#include "data/Outcome.h"

#include <QWidget>

class Database;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReportListView;

class AccountsWindow : public QWidget {
    Q_OBJECT
public:
    explicit AccountsWindow(const QString &databasePath, QWidget *parent = nullptr);
    ~AccountsWindow() override;

private:
    void showAccounts();
    void make();           // 按钮_账号_新建
    void resetPassword();  // 按钮_账号_重设密码
    void setRole();        // 按钮_账号_设角色
    void remove();         // 按钮_账号_删除
    void changeOwn();      // 按钮_账号_修改密码
    QString picked();      // the 用户名 of the selected row, or a message and empty
    // Whether the text is a password the rules take; says why not.
    bool passwordTaken(const QString &password);
    void report(const QString &done, const Outcome &outcome);

    QString m_databasePath;
    Database *m_database = nullptr;
    ReportListView *m_list = nullptr;
    QLabel *m_current = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_role = nullptr;
    QPushButton *m_make = nullptr, *m_reset = nullptr, *m_setRole = nullptr, *m_remove = nullptr;
    QLineEdit *m_present = nullptr, *m_new = nullptr;
    QPushButton *m_changeOwn = nullptr;
    class QSpinBox *m_lockMinutes = nullptr;
    bool m_any = false; // accounts exist
};
