#pragma once
// The lock after idle minutes (a setting of the user, 0: never): when nobody has touched the
// program for that long, the window "已锁定" covers it and asks the signed-in account's password
// again; everything under it stays as it was (a half-filled form, an open window). Only while an
// account is signed in.
#include <QObject>
#include <QPointer>

class QDialog;
class QTimer;

class IdleLock : public QObject {
    Q_OBJECT
public:
    // The minutes kept in the user's settings (0: no lock).
    static int minutes();
    static void setMinutes(int minutes);

    // Starts watching the program's input for the database at databasePath, with the minutes of
    // the settings; a new setting takes effect at once. One for the process.
    static void start(const QString &databasePath);
    // The lock's wait in milliseconds (tests).
    static void setWaitMs(int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit IdleLock(const QString &databasePath);
    void lock();
    void restart();

    QString m_databasePath;
    QTimer *m_timer = nullptr;
    QPointer<QDialog> m_shown;
};
