// The entry points of the printing module (see lists/ListPrinting.h): the print and the print
// preview dialogs of a list.
#include "lists/ListPrinting.h"
#include "lists/printing/ListPrinter.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

extern "C" Q_DECL_EXPORT void sorvanePrintWithDialog(const ListPrinting::Request &request, ListPrinting::Outcome *outcome)
{
    const ListTable &table = *request.table;
    QPrinter printer(QPrinter::HighResolution);
    const ListPrinter::Widths widths = ListPrinter::prepare(table, printer);
    // With no printer set up, the dialog offers printing to a PDF file; propose its name.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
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
    } else {
        QPrintDialog dialog(&printer, request.parent);
        dialog.setObjectName(QStringLiteral("对话框_打印"));
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    outcome->accepted = true;
    request.whileWaiting([&] { outcome->pages = ListPrinter::print(table, widths, printer); });
    outcome->target = printer.outputFileName().isEmpty() ? printer.printerName() : QDir::toNativeSeparators(printer.outputFileName());
}

extern "C" Q_DECL_EXPORT void sorvanePreviewWithDialog(const ListPrinting::Request &request)
{
    const ListTable &table = *request.table;
    QPrinter printer(QPrinter::HighResolution);
    const ListPrinter::Widths widths = ListPrinter::prepare(table, printer);
    QPrintPreviewDialog dialog(&printer, request.parent);
    dialog.setObjectName(QStringLiteral("对话框_打印预览"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *p) { request.whileWaiting([&] { ListPrinter::print(table, widths, *p); }); });
    dialog.exec();
}
