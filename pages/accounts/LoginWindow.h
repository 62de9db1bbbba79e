#pragma once
// The window "登录", shown before the main window when the database keeps any account: 用户名 and
// 密码, and the wait after wrong tries (see Accounts::Throttle). Accepted once an account signed in.
#include "core/Accounts.h"

#include <QDialog>

class Database;
class QLineEdit;
class QPushButton;

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(const QString &databasePath, QWidget *parent = nullptr);

    // The account signed in, once accepted.
    const Actor &actor() const { return m_actor; }

    // Whether the database keeps an account, so that a start must ask for one. A database that
    // cannot be read now asks for none: the main window then says what is wrong with it.
    static bool needed(const QString &databasePath);

private:
    void signIn(); // 按钮_登录_确定

    QString m_databasePath;
    Database *m_database = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
    Accounts::Throttle m_throttle;
    Actor m_actor;
};
