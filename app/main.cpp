#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "app/Translation.h"
#include "app/Tray.h"

#include <QApplication>
#include <QGuiApplication>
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
    installToolkitTranslation(app);

    Tray::runProgram(new MainWindow(QCoreApplication::applicationDirPath()));
    return 0;
}
