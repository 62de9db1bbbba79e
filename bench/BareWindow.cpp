// The smallest Qt Widgets program with a window of the main window's size: the yardstick for
// the program's start-up time and idle memory.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(50, 50, 835, 593);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return app.exec();
}
