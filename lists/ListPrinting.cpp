/*
 * Prints and previews lists through a separate module loaded at run time and looked up by file
 * name: first in the program's folder, then in the installed library folder beside it, then in any
 * extra folders. The first call to printWithDialog or previewWithDialog loads it, and the result,
 * success or failure, is kept for the rest of the run. Each request is then passed on with the
 * print-dialog responder and the program's own PDF file dialog filled in.
 */
#include "lists/ListPrinting.h"
#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace ListPrinting {

namespace {

#ifdef Q_OS_WIN
const QString kModuleName = QStringLiteral("libsorvane_print.dll");
#else
const QString kModuleName = QStringLiteral("libsorvane_print.so");
#endif
// Where an installed program keeps it, from the program's folder: /usr/bin -> /usr/lib/sorvane.
const QString kInstalledModuleFolder = QStringLiteral("/../lib/sorvane");

struct Module {
    PrintFunction print = nullptr;
    PreviewFunction preview = nullptr;
    QString cause; // why it could not be loaded
};

const Module &module()
{
    // Folders are tried in order, and the first loadable module that exports both entry points is
    // kept. Destroying the QLibrary object does not unload the library, so the resolved pointers
    // stay usable.
    static const Module loaded = [] {
        Module m;
        const QString programFolder = QCoreApplication::applicationDirPath();
        QStringList folders{programFolder, QDir::cleanPath(programFolder + kInstalledModuleFolder)};
        folders += extraModuleFolders();
        QString lastError;
        for (const QString &folder : folders) {
            QLibrary library(QDir(folder).filePath(kModuleName));
            if (!library.load()) {
                lastError = library.errorString();
                continue;
            }
            m.print = reinterpret_cast<PrintFunction>(library.resolve(kPrintEntry));
            m.preview = reinterpret_cast<PreviewFunction>(library.resolve(kPreviewEntry));
            if (m.print && m.preview)
                return m;
            lastError = library.errorString();
            // Clears a half-resolved module, so neither a later folder nor the failure result
            // keeps one function without the other.
            m = Module{};
        }
        m.cause = QStringLiteral("找不到打印所需的程序文件%1(应在程序所在的文件夹%2或%3中),请重新安装本程序")
                      .arg(kModuleName, QDir::toNativeSeparators(folders[0]), QDir::toNativeSeparators(folders[1]));
        if (!lastError.isEmpty())
            qWarning("sorvane: the printing module cannot be loaded: %s", qPrintable(lastError));
        return m;
    }();
    return loaded;
}

PrintDialogResponder &printDialogResponder()
{
    static PrintDialogResponder r;
    return r;
}

// The request as the module is handed it: the print dialog's stand-in when one is installed, and
// the program's own file dialog for a PDF file.
Request asked(const Request &request)
{
    Request r = request;
    // Replaces whatever print dialog the caller set; when no responder is installed, an empty one
    // is passed on.
    r.printDialog = printDialogResponder();
    r.choosePdfFile = [](QWidget *parent, const QString &proposed) {
        return FileDialogs::choose(parent, {FileDialogs::Purpose::Save, QStringLiteral("打印到PDF文件"), proposed,
                                            QStringLiteral("PDF文件 (*.pdf)")});
    };
    return r;
}

} // namespace

void setPrintDialogResponder(PrintDialogResponder responder)
{
    printDialogResponder() = std::move(responder);
}

// Read only once, at the first load attempt, so folders must be added before the first print or
// preview.
QStringList &extraModuleFolders()
{
    static QStringList folders;
    return folders;
}

bool printWithDialog(const Request &request, Outcome *outcome, QString *cause)
{
    const Module &m = module();
    if (!m.print) {
        *cause = m.cause;
        return false;
    }
    m.print(asked(request), outcome);
    return true;
}

bool previewWithDialog(const Request &request, Outcome *outcome, QString *cause)
{
    const Module &m = module();
    if (!m.preview) {
        *cause = m.cause;
        return false;
    }
    m.preview(asked(request), outcome);
    return true;
}

} // namespace ListPrinting
