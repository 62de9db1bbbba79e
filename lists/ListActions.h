#pragma once
// What every list offers beyond the screen: a context menu (right click or the Menu key) with
// "导出为Excel文件...", "导出为CSV文件...", "打印...", "打印预览..." and "复制", and Ctrl+C for
// the copy. One call gives a list all of it:
//
//     ListActions::attach(ui.超级列表框2);
//
// The list's title (sheet name, proposed file name) is the caption of the group box it stands in
// unless one is given. A printout and a workbook carry a heading chosen just before
// (lists/HeadingDialog.h): the title, proposed as the school's name and the list's title, the
// number of rows, and row numbers when asked for.
#include "lists/HeadingDialog.h"
#include "lists/ListTable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QPrinter;
class QWidget;
class ReportListView;
namespace ListPrinting {
struct Outcome;
}

class ListActions : public QObject {
    Q_OBJECT
public:
    static ListActions *attach(ReportListView *list, const QString &title = QString());
    // A one-column list box; columnTitle heads its column and names its files.
    static ListActions *attach(QListWidget *list, const QString &columnTitle, const QString &title = QString());
    // The actions attached to a list, or null.
    static ListActions *of(const QWidget *list);

    enum class Format { Xlsx, Csv };

    // What the list shows now, in the order shown.
    ListTable table() const;
    // A table under a heading: its title, and a first column 序号 when the rows are numbered.
    static ListTable headed(ListTable table, const ListHeading &heading);
    // The heading proposed: the school's name (a setting of the data page) and the list's title;
    // rows numbered as the user chose last.
    ListHeading proposedHeading() const;
    // The file name first proposed: the list's name and today's date, in the last folder used
    // (the documents folder at first).
    QString proposedPath(const QString &suffix) const;
    QMenu *menu() const { return m_menu; }

    // Entries that depend on the row under the pointer (row -1: below the rows), such as the stays
    // of a student or a room: add is called each time the menu opens and appends them after the
    // list's own entries; they are removed again at the next opening.
    using RowEntries = std::function<void(QMenu *menu, int row)>;
    void setRowEntries(RowEntries add) { m_rowEntries = std::move(add); }

    // The menu entries' work. The export and print entries ask first (file or print dialog).
    void exportWithDialog(Format format);
    void printWithDialog();
    void previewWithDialog();
    void copy();
    // Writes the list to path, with a progress dialog when it takes long; tells the user when
    // the file cannot be written. Gives true when the file was written. A workbook written under
    // a heading has its title and the number of rows above the column titles; without one (and
    // in a CSV file, which is for programs to read) the column titles are the first row.
    bool exportTo(const QString &path, Format format, const std::optional<ListHeading> &heading = std::nullopt);

    // How long an export runs before its progress dialog appears.
    static int progressDelayMs;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListActions(QWidget *list, std::function<ListTable()> source, std::function<std::vector<int>()> selected,
                QString title, QString name);
    QAction *addEntry(const char *objectName, const QString &text, std::function<void()> work);
    QWidget *dialogParent() const;
    bool write(const QString &path, Format format, ListTable table, const std::optional<ListHeading> &heading);
    // Tells the user when a print whose dialog was accepted printed nothing.
    void tellFailedPrint(const ListPrinting::Outcome &outcome) const;
    // The given title, or the caption of the group box the list stands in now.
    QString currentTitle() const;

    QPointer<QWidget> m_list;
    std::function<ListTable()> m_source; // the columns and rows; the title is added by table()
    std::function<std::vector<int>()> m_selected;
    QString m_title;
    QString m_name; // names the proposed files; empty: the title
    QMenu *m_menu = nullptr;
    RowEntries m_rowEntries;
    QList<QAction *> m_rowActions; // added by m_rowEntries for the last opening
};
