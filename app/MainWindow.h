#pragma once
#include "data/Database.h"
#include "widgets/PageContext.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class MainWindowForm;
}
class QStackedWidget;
class QTimer;
class Database;
class CheckInPage;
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

    // Builds every page not shown yet, as if the user had opened each one: from then on every
    // control of the window can be found by its name.
    void buildEveryPage();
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
    // A page of the tab control: its tab, and what makes its controls and its controller on the
    // tab's page widget. The first page is built with the window, every later one just before it
    // is first shown.
    struct Page {
        int tab;
        std::function<void(QWidget *page)> build;
        bool built = false;
    };
    static constexpr int kQueriesTab = 2;
    static constexpr int kAboutTab = 4;
    void buildPage(int tab);
    void holdGroupBoxesOnTabControl(QWidget *page);
    void placeGroupBoxes(QWidget *page);
    void tick();

    std::unique_ptr<Ui::MainWindowForm> m_ui;
    WindowState m_state;
    Database *m_database = nullptr;
    QTimer *m_clock = nullptr;
    std::optional<PageContext> m_context; // set once the connection is made
    std::vector<Page> m_pages;
    std::vector<std::unique_ptr<QObject>> m_controllers; // the controllers of the pages built
    CheckInPage *m_checkIn = nullptr; // among them
    DataPage *m_dataPage = nullptr; // the sixth tab page, owned by the tab control
    std::unique_ptr<Tray> m_tray;
    QStackedWidget *m_pageArea = nullptr; // the tab control's page area
};
