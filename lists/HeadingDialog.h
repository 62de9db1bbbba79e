#pragma once
// What a printout or a workbook carries above its rows, chosen just before printing or exporting:
// a title the clerk may edit (proposed: the school's name, then the list's caption) and whether
// the rows are numbered. The dialog `窗口_输出设置` shows the number of rows too (共 N 条), as the
// printout and the workbook do.
//
// Tests and the benchmark install a responder instead of the dialog, as they do for the file
// dialogs (widgets/FileDialogs.h).
#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct ListHeading {
    QString title;
    bool rowNumbers = false;
    bool operator==(const ListHeading &) const = default;
};

namespace HeadingDialog {

// The user's choice, or nothing when the dialog was cancelled. dialogTitle names what follows
// ("打印设置", "导出设置"); rows is the number of rows that will be printed or written.
std::optional<ListHeading> ask(QWidget *parent, const QString &dialogTitle, const ListHeading &proposed, qsizetype rows);

using Responder = std::function<std::optional<ListHeading>(const QString &dialogTitle, const ListHeading &proposed, qsizetype rows)>;
// Replaces the dialog; an empty responder restores it.
void setResponder(Responder responder);

// Whether the rows were numbered the last time the user chose; the next proposal starts from it.
bool rememberedRowNumbers();

} // namespace HeadingDialog
