#pragma once
// 确认窗口: shows the pending check-in and, on 确认, stores it. A separate top-level window
// without owner, not modal; it reads the pending record at the moment of use, so a new press of
// 登记入住 while it is open only needs the summary rebuilt.
#include "core/PendingCheckIn.h"

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class ConfirmWindow;
}
struct WindowState;
class Database;

// The nine lines of the summary, joined by CR LF.
QString confirmationSummary(const PendingCheckIn &record);

class ConfirmWindow : public QWidget {
    Q_OBJECT
public:
    // state gives the pending record and the database path; it must outlive the window.
    explicit ConfirmWindow(WindowState &state);
    ~ConfirmWindow() override;

    // Writes the summary of the pending record into 编辑框1.
    void showSummary();

    Database &database() { return *m_database; }

signals:
    // The check-in of this student was stored.
    void stored(const QString &studentNo);

private:
    void confirm();
    void cancel();
    QString duplicateText(const QString &studentNo);

    std::unique_ptr<Ui::ConfirmWindow> m_ui;
    WindowState &m_state;
    Database *m_database = nullptr;
    bool m_finished = false; // confirmed once; a second click stores nothing
};
