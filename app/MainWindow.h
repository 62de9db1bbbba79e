#pragma once
#include "data/Database.h"
#include "widgets/PageContext.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class MainWindow;
}
class QStackedWidget;
class QTimer;
class Database;
class DepartmentPickers;
class CheckInPage;
class RoomsPage;
class QueriesPage;
class DepartmentsPage;
class StayMenus;
class DataPage;
class Tray;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    inline static const QString kTitle = QStringLiteral("通用Sorvane系统 Keldrin系列软件 Ver:1.0");

    // The database file the window works on (or whose Sorvane.conf names a server).
    struct DatabaseFile {
        QString path;
    };
    explicit MainWindow(const DatabaseFile &database, QWidget *parent = nullptr);
    // On Sorvane.mdb in programDirectory, as a copy run from its own folder keeps it.
    explicit MainWindow(const QString &programDirectory, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Every control of the window: the pages not shown yet are built first.
    Ui::MainWindow &ui();
    // Brings a page to the front (building it when it is shown for the first time).
    void showPage(int index);
    Database &database() { return *m_database; }
    WindowState &state() { return m_state; }
    QTimer *clock() const { return m_clock; }
    Tray *tray() const { return m_tray.get(); }
    DataPage *dataPage() const { return m_dataPage; }

    // The database file's full path for a program directory.
    static QString databasePathFor(const QString &programDirectory);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pages after the first are built when first shown: their controls, their handlers, their
    // list menus and keys. Page 5 is the data management page.
    static constexpr int kPages = 6;
    void buildPage(int index);
    void holdGroupBoxesOnTabControl(QWidget *page);
    void placeGroupBoxes(QWidget *page);
    void tick();

    std::unique_ptr<Ui::MainWindow> m_ui;
    WindowState m_state;
    Database *m_database = nullptr;
    QTimer *m_clock = nullptr;
    std::unique_ptr<DepartmentPickers> m_pickers;
    std::unique_ptr<CheckInPage> m_checkIn;
    std::unique_ptr<RoomsPage> m_rooms;
    std::unique_ptr<QueriesPage> m_queries;
    std::unique_ptr<DepartmentsPage> m_departments;
    std::unique_ptr<StayMenus> m_stayMenus;
    DataPage *m_dataPage = nullptr; // the sixth tab page, owned by the tab control
    std::unique_ptr<Tray> m_tray;
    std::optional<PageContext> m_page; // set once the connection is made
    QStackedWidget *m_pageArea = nullptr; // the tab control's page area
    bool m_built[kPages] = {true};
};
