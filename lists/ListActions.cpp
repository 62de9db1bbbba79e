/*
 * Gives a list widget a context menu and a Ctrl+C handler that export it to a workbook or CSV
 * file, print or preview it, or copy its selected rows. Each ListActions is a child of its list
 * and can be found again through a dynamic property. It reads the list only through two functions
 * set by attach: one builds the whole table, the other gives the selected row indices. Exports and
 * prints ask for a heading and wrap the table in it, then hand it to the workbook, CSV, printing
 * or clipboard code and report the outcome in a message.
 */
#include "lists/ListActions.h"

#include "lists/ListPrinting.h"
#include "lists/SafeWrite.h"
#include "lists/TableText.h"
#include "lists/XlsxExport.h"
#include "core/DateTimeText.h"
#include "widgets/UserSettings.h"
#include "widgets/Messages.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

int ListActions::progressDelayMs = 500;

namespace {

// Name of the dynamic property on the list that holds this object; the constructor sets it and
// of() reads it.
const char *const kAttachedProperty = "sorvaneListActions";
const QString kLastFolderKey = QStringLiteral("lists/lastFolder");
// Beside the CSV export's file name: a spreadsheet that opens a CSV file itself changes what it
// reads, a workbook keeps every cell as the list shows it.
const QString kCsvNote = QStringLiteral("提示:要在 Excel、WPS 或 LibreOffice 中打开,请用“导出为Excel文件...”。表格程序直接打开 CSV 文件时会改动内容:"
                                        "学号 0012345678 变成 12345678,2E10 变成 20000000000,宿舍号 3-12 变成日期。CSV 文件适合导入本程序或交给其他程序。");

// The caption of the group box a list stands in, or its window's title.
QString enclosingTitle(const QWidget *list)
{
    // The nearest enclosing group box wins, even when its caption is empty; only without one does
    // the window title serve. A null list gives an empty title.
    for (const QWidget *w = list ? list->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto *box = qobject_cast<const QGroupBox *>(w))
            return box->title();
    }
    return list ? list->window()->windowTitle() : QString();
}

// A file name made of a list's name: characters that no file system takes are replaced.
QString fileNamePart(QString name)
{
    for (QChar &c : name) {
        // Example: "A/B: C" becomes "A_B_ C", and control characters below 0x20 are replaced too.
        // Trimming after the replacement means a name made only of blanks falls back to 列表.
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("列表") : name;
}

// A print or preview of the table, with the wait cursor shown while the pages are made.
ListPrinting::Request printRequest(const ListTable &table, QWidget *parent)
{
    ListPrinting::Request request;
    request.table = &table;
    request.parent = parent;
    request.readersOf = SafeWrite::readersLimitedTo();
    request.whileWaiting = [](const std::function<void()> &work) {
        WaitCursor wait;
        work();
    };
    return request;
}

// What the user is told of the cells a workbook could not hold as they were: each named by its
// row in the workbook (the column titles are row linesAbove + 1) and its column, the first ten.
QString changedCellsText(const ListTable &table, const std::vector<XlsxExport::Changed> &changed, const QString &where, int linesAbove)
{
    constexpr size_t kNamed = 10;
    QStringList lines;
    // At most ten cells are named, each with up to two lines (cut, replaced); an ellipsis shows
    // that more were changed, and the total in the first line still counts all of them.
    for (size_t k = 0; k < changed.size() && k < kNamed; ++k) {
        const XlsxExport::Changed &c = changed[k];
        // Example: with a heading, linesAbove is 2, so the title and count lines are rows 1 and 2
        // and the column titles are row 3; a changed cell with c.row 0 is reported as row 4.
        const QString where = QStringLiteral("第%1行“%2”").arg(c.row + 2 + linesAbove).arg(table.header.value(c.column));
        if (c.cut)
            lines << where + QStringLiteral("超过 %1 个字符,已截断,末尾标有“%2”").arg(XlsxExport::kMaxCellLength).arg(XlsxExport::kCutMark);
        if (c.replaced)
            lines << where + QStringLiteral("中的控制字符已换成“␀”这样的可见符号");
    }
    if (changed.size() > kNamed)
        lines << QStringLiteral("……");
    return QStringLiteral("文件已导出到 %1,但有 %2 个单元格超出了 Excel 单元格的限制,已作改动:\n").arg(where).arg(changed.size())
           + lines.join(u'\n');
}

} // namespace

ListActions::ListActions(QWidget *list, std::function<ListTable()> source, std::function<std::vector<int>()> selected,
                         QString title, QString name)
    : QObject(list)
    , m_list(list)
    , m_source(std::move(source))
    , m_selected(std::move(selected))
    , m_title(std::move(title))
    , m_name(std::move(name))
{
    // Stored as a QObject pointer so that of() can find this object from the widget alone; as a
    // child of the list, this object is deleted with it.
    list->setProperty(kAttachedProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    m_menu = new QMenu(list);
    m_menu->setObjectName(QStringLiteral("菜单_列表"));
    addEntry("动作_导出Excel", QStringLiteral("导出为Excel文件..."), [this] { exportWithDialog(Format::Xlsx); });
    addEntry("动作_导出CSV", QStringLiteral("导出为CSV文件..."), [this] { exportWithDialog(Format::Csv); });
    m_menu->addSeparator();
    addEntry("动作_打印", QStringLiteral("打印..."), [this] { printWithDialog(); });
    addEntry("动作_打印预览", QStringLiteral("打印预览..."), [this] { previewWithDialog(); });
    m_menu->addSeparator();
    QAction *copyEntry = addEntry("动作_复制", QStringLiteral("复制"), [this] { copy(); });
    copyEntry->setShortcut(QKeySequence::Copy); // shown in the menu; the key itself is caught below
    copyEntry->setShortcutVisibleInContextMenu(true);

    list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    connect(list, &QWidget::customContextMenuRequested, this, [this, area](const QPoint &pos) {
        // m_list is a QPointer, so it reads null once the list has been destroyed.
        if (!m_list)
            return;
        // Each opening first drops the row entries of the previous one. It then records as row
        // actions whatever m_rowEntries adds, found by comparing the menu with its actions from
        // before the call.
        for (QAction *a : std::exchange(m_rowActions, {})) {
            m_menu->removeAction(a);
            a->deleteLater();
        }
        if (m_rowEntries) {
            const QList<QAction *> own = m_menu->actions();
            auto *view = qobject_cast<QAbstractItemView *>(m_list.data());
            // For a scroll area the position arrives in viewport coordinates, which is what
            // indexAt takes, and the popup maps it from the viewport for the same reason; -1
            // stands for a point below the rows or for a widget that is not an item view.
            m_rowEntries(m_menu, view ? view->indexAt(pos).row() : -1);
            for (QAction *a : m_menu->actions()) {
                if (!own.contains(a))
                    m_rowActions << a;
            }
        }
        m_menu->popup((area ? area->viewport() : m_list.data())->mapToGlobal(pos));
    });
    list->installEventFilter(this);
}

QAction *ListActions::addEntry(const char *objectName, const QString &text, std::function<void()> work)
{
    QAction *action = m_menu->addAction(text);
    action->setObjectName(QString::fromUtf8(objectName));
    connect(action, &QAction::triggered, this, std::move(work));
    return action;
}

ListActions *ListActions::attach(ReportListView *list, const QString &title)
{
    // Reads the model's columns and packed rows afresh on every call, so the table follows later
    // changes to the list.
    auto source = [list] {
        const ReportListModel *model = qobject_cast<const ReportListModel *>(list->model());
        ListTable t;
        for (const ReportListModel::Column &c : model->columns()) {
            t.header << c.title;
            t.wholeNumber.push_back(c.wholeNumber);
        }
        t.rows = model->packed();
        return t;
    };
    return new ListActions(list, source, [list] { return list->selectedRows(); }, title, QString());
}

ListActions *ListActions::attach(QListWidget *list, const QString &columnTitle, const QString &title)
{
    // One column, not marked as whole numbers; each item becomes one row, in widget order.
    auto source = [list, columnTitle] {
        ListTable t;
        t.header << columnTitle;
        t.wholeNumber.push_back(false);
        for (int i = 0; i < list->count(); ++i) {
            t.rows.appendCell(list->item(i)->text());
            t.rows.endRow();
        }
        return t;
    };
    auto selected = [list] {
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isSelected())
                rows.push_back(i);
        }
        return rows;
    };
    return new ListActions(list, source, selected, title, columnTitle);
}

ListActions *ListActions::of(const QWidget *list)
{
    return list ? qobject_cast<ListActions *>(list->property(kAttachedProperty).value<QObject *>()) : nullptr;
}

QString ListActions::currentTitle() const
{
    // Recomputed on each call, so when no title was given a renamed group box or window is
    // followed.
    return m_title.isEmpty() ? enclosingTitle(m_list) : m_title;
}

ListTable ListActions::table() const
{
    ListTable t = m_source();
    t.title = currentTitle();
    return t;
}

ListTable ListActions::headed(ListTable t, const ListHeading &heading)
{
    t.title = heading.title;
    if (!heading.rowNumbers)
        return t;
    // The numbered copy has a leading 序号 column marked as whole numbers, then the original
    // columns. Example: three rows get 1, 2 and 3 before their own cells. Each row copies as many
    // cells as it holds.
    ListTable numbered;
    numbered.title = t.title;
    numbered.header = QStringList{QStringLiteral("序号")} + t.header;
    numbered.wholeNumber.push_back(true);
    numbered.wholeNumber.insert(numbered.wholeNumber.end(), t.wholeNumber.begin(), t.wholeNumber.end());
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        numbered.rows.appendNumber(r + 1);
        for (qsizetype c = 0; c < t.rows.cellCount(r); ++c)
            numbered.rows.appendCell(t.rows.at(r, c));
        numbered.rows.endRow();
    }
    return numbered;
}

ListHeading ListActions::proposedHeading() const
{
    const QString school = schoolName();
    const QString title = currentTitle();
    // Example: with a school name set, the proposal is that name, a space, then the title; with
    // none, it is the title alone.
    return {school.isEmpty() ? title : school + u' ' + title, HeadingDialog::rememberedRowNumbers()};
}

QWidget *ListActions::dialogParent() const
{
    return m_list ? m_list->window() : nullptr;
}

QString ListActions::proposedPath(const QString &suffix) const
{
    // The last export folder is used only while it still exists; otherwise the documents folder,
    // or the home folder when that location is unknown.
    QString folder = userSettings().value(kLastFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString name = fileNamePart(m_name.isEmpty() ? currentTitle() : m_name);
    // The name, a hyphen, today's local date as yyyy-MM-dd, then the suffix.
    return QDir(folder).filePath(name + u'-' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + u'.' + suffix);
}

void ListActions::exportWithDialog(Format format)
{
    const bool xlsx = format == Format::Xlsx;
    // Taken before any dialog, so the export holds the list as it was when the entry was chosen.
    ListTable t = table();
    std::optional<ListHeading> heading;
    // Only a workbook asks for a heading; cancelling it ends the export before any file dialog.
    if (xlsx) {
        heading = HeadingDialog::ask(dialogParent(), QStringLiteral("导出设置"), proposedHeading(), t.rowCount());
        if (!heading)
            return;
    }
    QFileDialog dialog(dialogParent(), xlsx ? QStringLiteral("导出为Excel文件") : QStringLiteral("导出为CSV文件"));
    dialog.setObjectName(QStringLiteral("对话框_导出"));
    // The program's own dialog on every desktop: it speaks the program's language and looks alike.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(xlsx ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"));
    if (!xlsx) {
        // The note goes into a new row of the non-native dialog's grid, spanning every column; if
        // the layout is not a grid, the dialog has no note.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *note = new QLabel(kCsvNote, &dialog);
            note->setObjectName(QStringLiteral("标签_导出提示"));
            note->setWordWrap(true);
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    dialog.setDefaultSuffix(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    const QString proposed = proposedPath(xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QSettings settings = userSettings();
    // Remembered before writing, so this folder is proposed next time even if the write fails.
    settings.setValue(kLastFolderKey, QFileInfo(path).absolutePath());
    write(path, format, std::move(t), heading);
}

bool ListActions::exportTo(const QString &path, Format format, const std::optional<ListHeading> &heading)
{
    return write(path, format, table(), heading);
}

bool ListActions::write(const QString &path, Format format, ListTable table, const std::optional<ListHeading> &heading)
{
    // Wrapped in the heading here, so exportWithDialog and exportTo share the step.
    const ListTable t = heading ? headed(std::move(table), *heading) : std::move(table);
    const int rows = int(t.rowCount());
    // The maximum is at least 1: with minimum and maximum both 0, a QProgressDialog shows a busy
    // indicator instead of a bar.
    QProgressDialog progress(QStringLiteral("正在导出 %1 行...").arg(rows), QStringLiteral("取消"), 0, std::max(rows, 1), dialogParent());
    progress.setObjectName(QStringLiteral("对话框_导出进度"));
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs);
    // Neither auto-close nor auto-reset, so the dialog stays until close() below and a cancel can
    // still be read after the value reaches the maximum.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0); // starts the clock that decides whether the dialog shows
    // Handed to the writers, which report the rows done; it returns false once the user has
    // cancelled, which ends as a stopped result.
    const ExportProgress tick = [&progress](qsizetype done) {
        progress.setValue(int(done));
        return !progress.wasCanceled();
    };

    QString cause;
    bool written = false;
    bool stopped = false;
    std::vector<XlsxExport::Changed> changed;
    {
        // Scoped so that the wait cursor is gone before the progress dialog closes and any message
        // appears.
        WaitCursor wait;
        if (format == Format::Xlsx) {
            QStringList above;
            if (heading) {
                // Two lines above the column titles: the heading's title, then the row count and
                // the export time. For this reason changedCellsText is given 2 when there is a
                // heading.
                above << t.title
                      << QStringLiteral("共 %1 条    导出时间:%2").arg(rows).arg(dateTimeText(QDateTime::currentDateTime()));
            }
            const XlsxExport::Result result = XlsxExport::write(t, path, tick, &cause, &changed, above);
            written = result == XlsxExport::Result::Written;
            stopped = result == XlsxExport::Result::Stopped;
        } else {
            const QByteArray bytes = TableText::csv(t, tick, &stopped);
            // A cancelled CSV export never touches the file; bytes are written only when the text
            // was built in full.
            written = !stopped && SafeWrite::writeFile(path, bytes, &cause);
        }
    }
    progress.close();
    // A stopped export is silent; only a failed write shows its cause.
    if (!written && !stopped) {
        Messages::show(dialogParent(), QStringLiteral("导出失败,文件没有保存。\n无法写入文件:%1\n原因:%2")
                                           .arg(QDir::toNativeSeparators(path), cause));
    }
    // The desk is told where the file went, and what the workbook could not hold as it was.
    if (written) {
        const QString where = QDir::toNativeSeparators(path);
        Messages::show(dialogParent(), changed.empty() ? QStringLiteral("导出完成,共 %1 行,已保存到:\n%2").arg(rows).arg(where)
                                                       : changedCellsText(t, changed, where, heading ? 2 : 0));
    }
    return written;
}

void ListActions::printWithDialog()
{
    ListTable t = table();
    // Printing and preview always ask for a heading, unlike the CSV export; cancelling it prints
    // nothing.
    const std::optional<ListHeading> heading = HeadingDialog::ask(dialogParent(), QStringLiteral("打印设置"), proposedHeading(), t.rowCount());
    if (!heading)
        return;
    t = headed(std::move(t), *heading);
    ListPrinting::Request request = printRequest(t, dialogParent());
    request.proposedPdfPath = proposedPath(QStringLiteral("pdf"));
    ListPrinting::Outcome outcome;
    QString cause;
    // False only when the printing module could not be loaded, and cause then carries the reason
    // to show.
    if (!ListPrinting::printWithDialog(request, &outcome, &cause)) {
        Messages::show(dialogParent(), QStringLiteral("无法打印:%1").arg(cause));
        return;
    }
    tellFailedPrint(outcome);
}

void ListActions::previewWithDialog()
{
    ListTable t = table();
    const std::optional<ListHeading> heading = HeadingDialog::ask(dialogParent(), QStringLiteral("打印设置"), proposedHeading(), t.rowCount());
    if (!heading)
        return;
    t = headed(std::move(t), *heading);
    // The preview's 打印... prints as the menu's does: the same proposed file, the same message.
    ListPrinting::Request request = printRequest(t, dialogParent());
    request.proposedPdfPath = proposedPath(QStringLiteral("pdf"));
    ListPrinting::Outcome outcome;
    QString cause;
    if (!ListPrinting::previewWithDialog(request, &outcome, &cause)) {
        Messages::show(dialogParent(), QStringLiteral("无法打印预览:%1").arg(cause));
        return;
    }
    tellFailedPrint(outcome);
}

void ListActions::tellFailedPrint(const ListPrinting::Outcome &outcome) const
{
    // A cancelled print dialog leaves accepted false and nothing is shown; the cause line is added
    // only when the outcome has one.
    if (outcome.accepted && outcome.pages == 0)
        Messages::show(dialogParent(), QStringLiteral("打印失败,无法打印到:%1").arg(outcome.target)
                                           + (outcome.cause.isEmpty() ? QString() : QStringLiteral("\n原因:%1").arg(outcome.cause)));
}

void ListActions::copy()
{
    // The full current table is built and the selected indices are passed along, so TableText
    // picks the rows to copy.
    QGuiApplication::clipboard()->setText(TableText::tabSeparated(table(), m_selected()));
}

bool ListActions::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is accepted as well, so no other shortcut in the window takes Ctrl+C; Qt
    // then delivers it as a KeyPress, which does the copy. Only the list itself is watched.
    if (watched == m_list && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress)
                copy();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
