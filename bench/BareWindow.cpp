// The smallest Qt Widgets program with a window of the main window's size: the yardstick for
// the program's start-up time and idle memory.
//
// With SORVANE_BENCH_BARE_LABEL set, the window also shows one line of Chinese text in the
// program's font. It then pays what any window that shows text pays (the font database and
// the font file); the benchmark reports it beside the bare window to tell that share apart.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(50, 50, 835, 593);
    window.setWindowTitle(QStringLiteral("bare"));
    if (qEnvironmentVariableIsSet("SORVANE_BENCH_BARE_LABEL")) {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(11);
        app.setFont(font);
        auto *label = new QLabel(QStringLiteral("入住管理"), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
