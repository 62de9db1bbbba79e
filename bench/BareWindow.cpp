// The smallest Qt Widgets program with a window of the main window's size: the yardstick for
// the program's start-up time and idle memory.
//
// With SORVANE_BENCH_BARE_LABEL set, the window also shows one line of Chinese text in the
// program's font. It then pays what any window that shows text pays (the font database and
// the font file); the benchmark reports it beside the bare window to tell that share apart.
//
// Built as sorvane-bench-bare-form (SORVANE_BENCH_BARE_FORM), the window is made from the main
// window's and the first page's layout files instead, in the program's font and Qt's Fusion style, with nothing of the
// program behind it: what Qt alone needs to show the first page, so that the benchmark can tell
// the program's own share of its start-up from the page's.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#ifdef SORVANE_BENCH_BARE_FORM
#include "ui_CheckInPage.h"
#include "ui_MainWindow.h"

#include <QStyleFactory>
#endif

// The font the program sets for the whole application.
static QFont programFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
#ifdef SORVANE_BENCH_BARE_FORM
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(programFont());
    Ui::MainWindowForm form;
    form.setupUi(&window);
    Ui::CheckInPageForm firstPage;
    firstPage.setupUi(form.页面0);
#endif
    window.setGeometry(50, 50, 835, 593);
    window.setWindowTitle(QStringLiteral("bare"));
    if (qEnvironmentVariableIsSet("SORVANE_BENCH_BARE_LABEL")) {
        app.setFont(programFont());
        auto *label = new QLabel(QStringLiteral("入住管理"), &window);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}
