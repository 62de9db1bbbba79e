#pragma once
// Printing and print preview of a list: Qt's print dialog, and a preview window of the program's
// own (lists/printing/PreviewWindow.h).
//
// The dialogs and the page layout (lists/printing/) are built as a module of their own,
// libsorvane_print.so (libsorvane_print.dll on Windows) beside the program, or in lib/sorvane/
// beside the installed program's bin/ folder (/usr/lib/sorvane/), loaded with the first print or
// preview: Qt's printing library is then not loaded at every start of the program, only when the
// office prints.
#include "lists/ListTable.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ListPrinting {

// What the user chose in the print dialog.
struct PrintChoice {
    bool print = false; // the dialog was accepted
    QString pdfFile;    // printing into this PDF file; empty: where the dialog proposed
};
// Stands in for the print dialog (tests, the benchmark), as FileDialogs does for the file
// dialogs: told where the dialog would print (a printer's name, or the PDF file proposed), it
// gives the user's choice.
using PrintDialogResponder = std::function<PrintChoice(const QString &proposed)>;

struct Request {
    const ListTable *table = nullptr;
    QWidget *parent = nullptr;       // the dialogs' parent
    QString proposedPdfPath;         // offered when no printer is set up (printing to a PDF file)
    // Runs the printing itself; the caller shows its wait cursor meanwhile.
    std::function<void(const std::function<void()> &)> whileWaiting;
    // The responder installed (setPrintDialogResponder) when the print dialog is asked for; empty:
    // the real dialog.
    PrintDialogResponder printDialog;
    // A PDF file printed into is as private as this file (SafeWrite::limitToReadersOf).
    QString readersOf;
    // Asks for the PDF file where the print dialog cannot print into one (Windows' dialog takes
    // only the system's printers): given the dialogs' parent and the file proposed, the file
    // chosen, or the empty text when the user cancelled. Filled by printWithDialog and
    // previewWithDialog with the program's file dialog (FileDialogs).
    std::function<QString(QWidget *parent, const QString &proposed)> choosePdfFile;
};

// What came of a print, also of one started from the preview's 打印...
struct Outcome {
    bool accepted = false; // the print dialog was accepted
    int pages = 0;         // pages printed; 0 after an accepted dialog: printing failed
    QString target;        // the printer's name or the output file
    QString cause;         // why printing into a file failed, when that is known
};

// The module's entry points (extern "C" in the module, looked up by these names).
using PrintFunction = void (*)(const Request &, Outcome *);
using PreviewFunction = void (*)(const Request &, Outcome *);
inline constexpr const char *kPrintEntry = "sorvanePrintWithDialog";
inline constexpr const char *kPreviewEntry = "sorvanePreviewWithDialog";

// Shows the print dialog and prints when it is accepted. False when the module cannot be loaded;
// *cause then says why.
bool printWithDialog(const Request &request, Outcome *outcome, QString *cause);
// Shows the print preview window; *outcome tells of a print started there (its 打印... opens the
// print dialog as printWithDialog does). False when the module cannot be loaded; *cause then
// says why.
bool previewWithDialog(const Request &request, Outcome *outcome, QString *cause);

// Replaces the print dialog (tests, the benchmark); an empty responder restores it.
void setPrintDialogResponder(PrintDialogResponder responder);

// Folders searched for the module after the program's own two (tests run from another folder).
QStringList &extraModuleFolders();

} // namespace ListPrinting
