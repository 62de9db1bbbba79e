#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "datapage/DataPage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Without a display there is nothing to show; say so plainly instead of aborting.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "sorvane: no display found (DISPLAY is not set); start it from a desktop session.\n");
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Sorvane"));
    app.setQuitOnLastWindowClosed(false);
    applyAppearance(app);

    auto *window = new MainWindow(QCoreApplication::applicationDirPath());
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    // The day's automatic backup, once the window is on the screen.
    QTimer::singleShot(0, window, [window] { window->dataPage()->backupForTheDay(); });
    app.exec();
    return 0;
}
