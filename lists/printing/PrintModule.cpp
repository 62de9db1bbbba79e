// The entry points of the printing module (see lists/ListPrinting.h): the print dialog and the
// print preview of a list.
#include "lists/ListPrinting.h"
#include "lists/SafeWrite.h"
#include "lists/printing/ListPrinter.h"
#include "lists/printing/PreviewWindow.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace {

// Whether a PDF file was written to its end: Qt's PDF writer does not say when a write of it
// failed, but a cut file lacks the end-of-file mark of its last lines.
bool isWholePdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16 || !f.seek(f.size() - qMin<qint64>(f.size(), 64)))
        return false;
    return f.readAll().contains("%%EOF");
}

// Whether the print dialog can print to a PDF file: Qt's own dialog can, Windows' cannot.
constexpr bool hasPdfDialog()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

// Shows the print dialog (or its stand-in) over `parent` for the printer and, when it is accepted,
// prints through `print` (which gives the pages printed) with the wait cursor shown. The outcome
// says whether the dialog was accepted, how many pages were printed and where to.
void printThroughDialog(const ListPrinting::Request &request, QPrinter &printer, QWidget *parent,
                        const std::function<int()> &print, ListPrinting::Outcome *outcome)
{
    // With no printer set up, the dialog offers printing to a PDF file; propose its name.
    if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(request.proposedPdfPath);
    if (request.printDialog) {
        const ListPrinting::PrintChoice choice =
            request.printDialog(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
        if (!choice.print)
            return;
        if (!choice.pdfFile.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(choice.pdfFile);
        }
    } else if (printer.outputFormat() == QPrinter::PdfFormat && !hasPdfDialog()) {
        // Windows' print dialog takes only the system's printers; with none set up, the PDF
        // file is chosen in a file dialog instead.
        const QString pdf = request.choosePdfFile ? request.choosePdfFile(parent, printer.outputFileName()) : QString();
        if (pdf.isEmpty())
            return;
        printer.setOutputFileName(pdf);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("对话框_打印"));
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    outcome->accepted = true;
    outcome->target = printer.outputFileName().isEmpty() ? printer.printerName() : QDir::toNativeSeparators(printer.outputFileName());
    const QString pdf = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (pdf.isEmpty()) {
        request.whileWaiting([&] { outcome->pages = print(); });
        return;
    }
    // A PDF file is written as the exports are: beside the target under a name of its own, and
    // put in its place only once it is whole and on the disk. A failure (a full disk) leaves a
    // file of that name as it was.
    SafeWrite::limitToReadersOf(request.readersOf);
    SafeWrite::TemporaryBeside file(pdf);
    if (!file.create(&outcome->cause))
        return;
    printer.setOutputFileName(file.path());
    request.whileWaiting([&] { outcome->pages = print(); });
    printer.setOutputFileName(pdf);
    if (outcome->pages > 0 && !isWholePdf(file.path())) {
        outcome->pages = 0;
        outcome->cause = QStringLiteral("文件没有写完整,磁盘空间可能不足");
    }
    if (outcome->pages > 0 && !file.commit(&outcome->cause))
        outcome->pages = 0;
}

} // namespace

extern "C" Q_DECL_EXPORT void sorvanePrintWithDialog(const ListPrinting::Request &request, ListPrinting::Outcome *outcome)
{
    const ListTable &table = *request.table;
    QPrinter printer(QPrinter::HighResolution);
    const ListPrinter::Widths widths = ListPrinter::prepare(table, printer);
    printThroughDialog(request, printer, request.parent, [&] { return ListPrinter::print(table, widths, printer); }, outcome);
}

extern "C" Q_DECL_EXPORT void sorvanePreviewWithDialog(const ListPrinting::Request &request, ListPrinting::Outcome *outcome)
{
    const ListTable &table = *request.table;
    QPrinter printer(QPrinter::HighResolution);
    ListPrinter::Widths widths;
    std::optional<ListPrinter::Layout> layout;
    request.whileWaiting([&] {
        widths = ListPrinter::prepare(table, printer);
        layout.emplace(ListPrinter::layOut(table, widths, printer));
    });
    ListPrinter::PreviewWindow window(table, widths, printer, std::move(*layout), request.parent);
    // 打印... prints the pages shown (the orientation chosen here), stamped with the time of
    // printing; laid out again should the print dialog have chosen another paper or resolution.
    window.print = [&] {
        printThroughDialog(request, printer, &window, [&] {
            if (!ListPrinter::fits(window.layout(), printer))
                return ListPrinter::print(table, widths, printer);
            ListPrinter::Layout stamped = window.layout();
            stamped.printedAt = ListPrinter::printingTime();
            return ListPrinter::print(table, stamped, printer);
        }, outcome);
        return outcome->accepted;
    };
    window.exec();
}
