/*
 * Starts the program: it checks that a display exists, sets up the application's style and
 * translation, and reads the --database option. It then chooses and if needed creates the database
 * file, asks for a login when the file holds accounts, and runs the main window until it closes or
 * 退出 is chosen.
 */
#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "app/Translation.h"
#include "app/Tray.h"
#include "core/DataLocation.h"
#include "pages/accounts/IdleLock.h"
#include "pages/accounts/LoginWindow.h"
#include "pages/datapage/DataPage.h"
#include "widgets/RoleControls.h"
#include "widgets/Messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Without a display there is nothing to show; say so plainly instead of aborting. (Windows
    // always has one.)
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "sorvane: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
#endif
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Sorvane"));
    app.setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    // The program ends through Tray::runProgram, so hiding the window from the tray does not quit
    // it.
    app.setQuitOnLastWindowClosed(false);
    applyAppearance(app);
    // A missing translation only leaves the toolkit's texts in English, so the result is not
    // checked.
    installToolkitTranslation(app);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("通用Sorvane系统:学生宿舍管理"));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("打开数据库文件 PATH,而不是平常使用的那个(共享文件夹中的或试用的副本)。"),
                                      QStringLiteral("PATH"));
    options.addOption(database);
    options.process(app);

    // The option's value is empty when --database is not given.
    const DataLocation::Choice data = DataLocation::choose(DataLocation::Folders::ofThisProgram(), options.value(database));
    if (!data.made.ok) {
        Messages::show(nullptr,
                       QStringLiteral("无法建立数据库文件 %1,请检查该文件夹能否写入,或用 --database 指定数据库文件。")
                           .arg(QDir::toNativeSeparators(data.databasePath)));
        return 1;
    }
    // Once the database keeps an account, every start asks for one; without any, it starts as it
    // always did.
    if (LoginWindow::needed(data.databasePath)) {
        LoginWindow login(data.databasePath);
        // Cancelling the login ends the program before any window or backup is made.
        if (login.exec() != QDialog::Accepted)
            return 0;
        // The signed-in account, its role's controls and the idle lock are all set up before the
        // main window exists.
        Database::setSignedIn(login.actor());
        RoleControls::apply(login.actor().role);
        IdleLock::start(data.databasePath);
    }
    auto *window = new MainWindow(MainWindow::DatabaseFile{data.databasePath});
    // The day's automatic backup, once the window is on the screen.
    QTimer::singleShot(0, window, [window] { window->dataPage()->backupForTheDay(); });
    Tray::runProgram(window);
    return 0;
}
