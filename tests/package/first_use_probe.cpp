// Does, in one process on the desktop's platform, each thing the program loads a library for
// (README, "What the start loads"): shows the main window with the program's font and the
// toolkit's Chinese texts, reads the database file, writes and reads an .xlsx file, prints a list
// to a PDF file through the printing module, and reaches for a server. Then it prints every file
// the process has mapped (/proc/self/maps), for tests/package/check_loads.sh to compare with the
// package's dependencies.
//   sorvane-first-use-probe OUTPUT_FOLDER
#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "app/Translation.h"
#include "core/Rooms.h"
#include "core/transfer/Import.h"
#include "data/DatabaseScope.h"
#include "lists/ListPrinting.h"
#include "lists/XlsxExport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

namespace {

int failed(const char *step, const QString &why = QString())
{
    std::fprintf(stderr, "first use probe: %s failed %s\n", step, qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's test library is not linked: the probe loads only what the program would.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Sorvane"));
    applyAppearance(app);
    if (!installToolkitTranslation(app))
        return failed("the toolkit's Chinese texts");
    // The printing module is built beside the program, not beside the probe.
    ListPrinting::extraModuleFolders() << QStringLiteral(SORVANE_BINARY_DIR "/sorvane");
    const QDir out(app.arguments().value(1, QDir::tempPath()));

    QTemporaryDir folder;
    if (!QFile::copy(QStringLiteral(SORVANE_EMPTY_DB), folder.filePath(QStringLiteral("Sorvane.mdb"))))
        return failed("copying the empty database");
    MainWindow window(folder.path());
    QElapsedTimer shown;
    shown.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && shown.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.windowHandle() || !window.windowHandle()->isExposed())
        return failed("showing the window");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    {
        DatabaseScope scope(window.database(), window.state().DatabasePath);
        if (!Rooms::searchRows(scope.db(), {}).ok())
            return failed("reading the rooms");
    }

    ListTable table{QStringLiteral("房间列表"), {QStringLiteral("宿舍号"), QStringLiteral("可住人数")}, {false, true},
                    PackedRows::of({{QStringLiteral("101"), QStringLiteral("4")}})};
    const QString workbook = out.filePath(QStringLiteral("probe.xlsx"));
    QString cause;
    if (XlsxExport::write(table, workbook, {}, &cause) != XlsxExport::Result::Written)
        return failed("writing a workbook", cause);
    const Import::Rows read = Import::readFile(workbook, Import::Kind::Rooms);
    if (!read.cause.isEmpty() || read.rows.size() != 1)
        return failed("reading a workbook", read.cause);

    const QString pdf = out.filePath(QStringLiteral("probe.pdf"));
    ListPrinting::setPrintDialogResponder([pdf](const QString &) { return ListPrinting::PrintChoice{true, pdf}; });
    ListPrinting::Request request;
    request.table = &table;
    request.parent = &window;
    request.whileWaiting = [](const std::function<void()> &print) { print(); };
    ListPrinting::Outcome printed;
    if (!ListPrinting::printWithDialog(request, &printed, &cause) || printed.pages != 1 || !QFile::exists(pdf))
        return failed("printing", cause);

    {
        // Nothing listens on the discard port: the driver and its client library are loaded, the
        // connection is refused at once.
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("probe"));
        server.setHostName(QStringLiteral("127.0.0.1"));
        server.setPort(9);
        server.setDatabaseName(QStringLiteral("sorvane"));
        if (!server.isValid())
            return failed("loading the server driver");
        server.open();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return failed("reading the process's maps");
    QSet<QString> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf(" /");
        if (path >= 0)
            files.insert(QString::fromUtf8(line.mid(path + 1)).trimmed());
    }
    for (const QString &file : files)
        std::printf("%s\n", qPrintable(file));
    return 0;
}
