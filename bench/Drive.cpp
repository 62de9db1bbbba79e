/*
 * Drives the benchmark's Qt window from outside and reads back what it shows. Widgets are found by
 * object name, clicked through QTest, and given time to process their events with settle(). File
 * dialogs and message boxes get canned answers through the responders of FileDialogs and Messages.
 * Lists, combo boxes and report views are read into Floor rows so they can be compared with the
 * database floor. The texts of message boxes collect in g_messages from the moment
 * recordMessages() installs its responder. messages() reads them and clearMessages() empties them,
 * so a run's texts stay separate from the next.
 */
#include "bench/Actions.h"
#include "bench/PlainList.h"

#include "widgets/FileDialogs.h"
#include "widgets/Messages.h"
#include "widgets/ReportListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <QTreeView>

namespace Bench {

namespace {
// Filled only by the responder that recordMessages() installs, read by messages() and emptied by
// clearMessages().
std::vector<std::string> g_messages;

Floor::Text text16(const QString &s)
{
    // QString stores UTF-16 code units, so its buffer is reused as char16_t with its length in
    // units, without re-encoding.
    return Floor::Text(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}
} // namespace

void settle()
{
    // Each round delivers posted events and deferred deletes and then runs the loop. Handling one
    // event may post others, so three rounds let the chains they start finish.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QWidget *findWidget(QObject *root, const char *name)
{
    const QString wanted = QString::fromUtf8(name);
    // The main window's children come first; the visible top-level windows are searched only when
    // none matches.
    if (QWidget *found = root ? root->findChild<QWidget *>(wanted) : nullptr)
        return found;
    // A window of its own that an action opened (no child of the main window) has its
    // controls found there.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (w->objectName() == wanted)
            return w;
        if (QWidget *found = w->findChild<QWidget *>(wanted))
            return found;
    }
    return nullptr;
}

void click(QWidget *button)
{
    if (button)
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void setText(QWidget *root, const char *name, const std::string &text)
{
    // selectAll followed by insert replaces the whole contents as typing would, so the edit's own
    // text signals fire. An empty text ends in clear() so the field is left empty.
    if (auto *edit = find<QLineEdit>(root, name)) {
        edit->setFocus();
        edit->selectAll();
        edit->insert(QString::fromStdString(text));
        if (text.empty())
            edit->clear();
    }
}

QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QString::fromUtf8(name) && w->isVisible())
            return w;
    }
    return nullptr;
}

std::function<void(int)> clickOn(QWidget *root, const char *button)
{
    return [root, button](int) { click(findWidget(root, button)); };
}

void clickHeldBack(QWidget *button)
{
    // The button still shows its press, but with its signals blocked no slot runs.
    const QSignalBlocker blocked(button);
    click(button);
}

std::function<void(int)> heldBack(QWidget *root, const char *control, std::function<void(int)> input)
{
    return [root, control, input = std::move(input)](int run) {
        // The control is blocked only while input runs and is unblocked when the blocker leaves
        // scope, after input returns.
        const QSignalBlocker blocked(findWidget(root, control));
        input(run);
    };
}

void answerFileDialogsWith(const std::string &file)
{
    // An empty path removes the responder rather than answering with an empty file name.
    if (file.empty())
        FileDialogs::setResponder({});
    else
        FileDialogs::setResponder([path = QString::fromStdString(file)](const FileDialogs::Request &) { return path; });
}

std::function<void(int)> importThrough(QWidget *root, const char *button)
{
    return [root, button](int) {
        click(findWidget(root, button));
        settle();
        // The preview window only exists after the click's events are handled, so settle() must
        // run before it is looked up.
        if (QWidget *preview = findWidget(root, "窗口_导入预览"))
            click(findWidget(preview, "按钮_导入无误行"));
    };
}

void importHeldBack(QWidget *root, const char *button, const Floor::Table &shown)
{
    clickHeldBack(findWidget(root, button));
    settle();
    // The preview's window: its size, its count line and where the rows were read, a plain list
    // of its list's place and size, its two buttons.
    QDialog window(root);
    // Every child below is created after window and has it as parent, so each is destroyed before
    // window and removes itself from window's children.
    window.setFixedSize(780, 470);
    QLabel summary(QStringLiteral("共 %1 行").arg(shown.rowCount()), &window);
    summary.setGeometry(12, 8, 420, 18);
    QLabel source(QStringLiteral("CSV 编码: UTF-8"), &window);
    source.setGeometry(440, 8, 328, 18);
    QTreeView list(&window);
    list.setGeometry(12, 50, 756, 364);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    PackedModel model;
    model.setRows(shown);
    list.setModel(&model);
    QPushButton import(QStringLiteral("导入"), &window);
    import.setGeometry(580, 426, 88, 28);
    QPushButton cancel(QStringLiteral("取消"), &window);
    cancel.setGeometry(680, 426, 88, 28);
    window.show();
    settle();
    // The signals are blocked, so the press is only drawn.
    clickHeldBack(&import);
    window.hide();
    settle();
}

Action byClick(QWidget *root, const char *button, Action action)
{
    action.act = clickOn(root, button);
    // act clicks for real so the slots run; input only draws the press.
    action.input = [root, button](int) { clickHeldBack(findWidget(root, button)); };
    return action;
}

Rows cellsOf(ReportListView *view)
{
    Rows rows;
    if (!view)
        return rows;
    // Without a model the column count is 0, so each row comes out empty.
    const int columns = view->model() ? view->model()->columnCount() : 0;
    rows.reserve(size_t(view->rowCount()));
    for (int r = 0; r < view->rowCount(); ++r) {
        Floor::Row row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(text16(view->cell(r, c)));
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows itemsOf(QListWidget *list)
{
    Rows rows;
    for (int i = 0; list && i < list->count(); ++i)
        rows.push_back({text16(list->item(i)->text())});
    return rows;
}

Rows itemsOf(QComboBox *combo)
{
    Rows rows;
    for (int i = 0; combo && i < combo->count(); ++i)
        rows.push_back({text16(combo->itemText(i))});
    return rows;
}

std::function<Rows()> report(QWidget *root, const char *view)
{
    return [root, view] { return cellsOf(find<ReportListView>(root, view)); };
}

Rows messages()
{
    Rows rows;
    for (const std::string &m : g_messages)
        rows.push_back({Floor::u16(m)});
    return rows;
}

void recordMessages()
{
    Messages::setResponder([](const Messages::Box &box) {
        // Each box's text is kept in the order the boxes appear, until clearMessages().
        g_messages.push_back(box.text.toStdString());
        // The desk agrees to every question: a 是/否 question is answered 是.
        return box.buttons == Messages::Buttons::YesNo ? Messages::Answer::Yes : Messages::Answer::Ok;
    });
}

void clearMessages()
{
    g_messages.clear();
}

} // namespace Bench
