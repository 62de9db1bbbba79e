// Every list beyond the screen: the context menu's export to .xlsx and CSV, print and preview,
// copy, on each list of the main window, through the real widgets; the files read back (the
// workbook unzipped and its sheet XML read, the CSV byte for byte, the PDF's text through
// pdftotext); the preview's pages (counted as printed, paged through, drawn only when in view,
// turned, printed as the menu prints); a failed print told; a folder that cannot be written; a
// cancelled export; sorting then picking a row;
// Enter and Esc; the toolkit's translated buttons; the grade and class choices; the hint on an
// empty database.
#include "app/MainWindow.h"
#include "app/Translation.h"
#include "pages/checkin/FormChoices.h"
#include "lists/ListActions.h"
#include "lists/HeadingDialog.h"
#include "lists/ListPrinting.h"
#include "lists/TableText.h"
#include "widgets/FileDialogs.h"
#include "widgets/ReportListView.h"
#include "tests/checkin_support.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeDatabase>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QXmlStreamReader>

#include <csignal>
#include <functional>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using TestSupport::child;
using TestSupport::click;
using TestSupport::typeInto;
using TestSupport::Workspace;

namespace {

// ------------------------------------------------------------------ modal dialogs

// Hands the first visible window of type T to `handle`, from inside whatever modal loop shows
// it. Gives up after ten seconds.
template <typename T>
void whenShown(std::function<void(T *)> handle)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    const QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, handle] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(w); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                handle(found);
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The export dialog answered with a file name.
void answerFileDialog(const QString &path, QString *title = nullptr, QString *proposed = nullptr)
{
    whenShown<QFileDialog>([=](QFileDialog *d) {
        if (title)
            *title = d->windowTitle();
        if (proposed)
            *proposed = QDir(d->directory().absolutePath()).filePath(child<QLineEdit>(d, "fileNameEdit")->text());
        // The name typed into the dialog's name box, as a user types a whole path there.
        child<QLineEdit>(d, "fileNameEdit")->setText(path);
        static_cast<QDialog *>(d)->accept(); // the Save button's work
    });
}

// ------------------------------------------------------------------ the menu

QWidget *viewportOf(QWidget *list)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    return area ? area->viewport() : list;
}

// Right click in the list (or the Menu key), then gives the menu that popped up.
QMenu *openMenu(QWidget *list, bool byKey = false)
{
    QWidget *viewport = viewportOf(list);
    // Below the rows: no row is picked on the way.
    const QPoint at(10, viewport->height() - 5);
    if (byKey) {
        list->setFocus();
        QContextMenuEvent e(QContextMenuEvent::Keyboard, at, list->mapToGlobal(at));
        QApplication::sendEvent(list, &e);
    } else {
        // A right click: the press, then the context-menu event the window system makes of it
        // (QTest's mouse events stop short of that step).
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &e);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    }
    QMenu *menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }, 3000);
    return shown ? menu : nullptr;
}

QStringList entryTexts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            out << a->text();
    }
    return out;
}

// Clicks a menu entry with the mouse.
void choose(QMenu *menu, const QString &entry)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry %1").arg(entry)));
}

// ------------------------------------------------------------------ reading files back

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Linux programs that read what the program wrote (unzip, pdftotext, pdfinfo). A Windows
// test program runs under Wine here: Wine starts a Linux program by its Linux path, and the
// program is handed a file by its Linux name (Wine's own call gives it).
QString reader(const char *name)
{
#ifdef Q_OS_WIN
    return QStringLiteral("Z:/usr/bin/") + QLatin1String(name);
#else
    return QString::fromLatin1(name);
#endif
}

QString readerFile(const QString &path)
{
#ifdef Q_OS_WIN
    using UnixName = char *(__cdecl *)(const wchar_t *);
    static const auto unixName =
        reinterpret_cast<UnixName>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return path;
    const QString native = QDir::toNativeSeparators(path);
    char *name = unixName(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!name)
        return path;
    const QString onLinux = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return onLinux;
#else
    return path;
#endif
}

// What a reader writes, given these arguments.
QByteArray readerOutput(const char *name, const QStringList &args)
{
#ifdef Q_OS_WIN
    // Wine gives a Windows program no handle to wait on for a Linux one: the reader writes into a
    // file that takes its name only once complete, and that name is waited for.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const auto quoted = [](const QString &arg) { return u'\'' + QString(arg).replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    QString script = quoted(reader(name).mid(2));
    for (const QString &arg : args)
        script += u' ' + quoted(arg);
    const QString done = readerFile(out);
    script += QStringLiteral(" > %1.part; mv %1.part %1").arg(quoted(done));
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh"), {QStringLiteral("-c"), script}))
        return QByteArray();
    const QDeadlineTimer deadline(20000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QThread::msleep(20);
    return readAll(out);
#else
    QProcess p;
    p.start(reader(name), args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
#endif
}

QByteArray unzipped(const QString &zip, const QString &member)
{
    return readerOutput("unzip", {QStringLiteral("-p"), readerFile(zip), member});
}

// A worksheet as a spreadsheet program reads it.
struct Workbook {
    QString sheetName;
    QList<QStringList> rows;       // every cell as text
    QSet<QString> numberCells;     // cells stored as numbers, by reference (B2)
    QSet<QString> formulaCells;    // cells holding a formula
    QSet<QString> boldCells;
    QString frozenTopLeft;         // the first scrolling cell when panes are frozen
    QList<double> widths;          // per column
};

int columnIndex(const QString &ref)
{
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n - 1;
}

Workbook readWorkbook(const QString &path)
{
    Workbook book;
    {
        QXmlStreamReader x(unzipped(path, QStringLiteral("xl/workbook.xml")));
        while (x.readNextStartElement() || !x.atEnd()) {
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                book.sheetName = x.attributes().value(QStringLiteral("name")).toString();
            if (!x.isStartElement())
                x.readNext();
        }
    }
    QStringList shared;
    {
        QXmlStreamReader x(unzipped(path, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << QString();
            if (x.isStartElement() && x.name() == QLatin1String("t"))
                shared.last() += x.readElementText();
        }
    }
    // Which cell formats are bold: cellXfs entries point to fonts, fonts may hold <b/>.
    QList<bool> boldFonts, boldFormats;
    {
        QXmlStreamReader x(unzipped(path, QStringLiteral("xl/styles.xml")));
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs") || x.name() == QLatin1String("cellStyleXfs"))
                section = x.name().toString();
            else if (section == QLatin1String("fonts") && x.name() == QLatin1String("font"))
                boldFonts << false;
            else if (section == QLatin1String("fonts") && x.name() == QLatin1String("b"))
                boldFonts.last() = true;
            else if (section == QLatin1String("cellXfs") && x.name() == QLatin1String("xf"))
                boldFormats << boldFonts.value(x.attributes().value(QStringLiteral("fontId")).toInt());
        }
    }
    QXmlStreamReader x(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("pane") && a.value(QStringLiteral("state")) == QLatin1String("frozen"))
            book.frozenTopLeft = a.value(QStringLiteral("topLeftCell")).toString();
        else if (x.name() == QLatin1String("col")) {
            for (int c = a.value(QStringLiteral("min")).toInt(); c <= a.value(QStringLiteral("max")).toInt(); ++c)
                book.widths << a.value(QStringLiteral("width")).toDouble();
        } else if (x.name() == QLatin1String("row")) {
            book.rows << QStringList();
        } else if (x.name() == QLatin1String("c")) {
            ref = a.value(QStringLiteral("r")).toString();
            type = a.value(QStringLiteral("t")).toString();
            if (boldFormats.value(a.value(QStringLiteral("s")).toInt()))
                book.boldCells << ref;
            QStringList &row = book.rows.last();
            while (row.size() <= columnIndex(ref))
                row << QString();
        } else if (x.name() == QLatin1String("f")) {
            book.formulaCells << ref;
        } else if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
            QString text = x.readElementText();
            if (type == QLatin1String("s"))
                text = shared.value(text.toInt());
            else if (type.isEmpty() || type == QLatin1String("n"))
                book.numberCells << ref;
            book.rows.last()[columnIndex(ref)] += text;
        }
    }
    // Empty cells at the end of a row are not stored: every row is as wide as the widest.
    qsizetype width = 0;
    for (const QStringList &row : book.rows)
        width = std::max(width, row.size());
    for (QStringList &row : book.rows) {
        while (row.size() < width)
            row << QString();
    }
    return book;
}

// The text of a PDF (or of one page), without blanks: pdftotext spaces CJK text as it likes.
QString pdfText(const QString &path, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return QString::fromUtf8(readerOutput("pdftotext", args << readerFile(path) << QStringLiteral("-"))).remove(QRegularExpression(QStringLiteral("\\s")));
}

QString pdfInfo(const QString &path)
{
    return QString::fromUtf8(readerOutput("pdfinfo", {readerFile(path)}));
}

int pdfPages(const QString &path)
{
    return pdfInfo(path).section(QStringLiteral("Pages:"), 1).trimmed().section(u'\n', 0, 0).toInt();
}

// The words of a PDF page with where they stand (pdftotext's boxes, in points from the top).
struct PdfWord {
    QString text;
    double x = 0, y = 0;
};

QList<PdfWord> pdfWords(const QString &path, int page)
{
    const QByteArray boxes = readerOutput("pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                        QString::number(page), readerFile(path), QStringLiteral("-")});
    QList<PdfWord> words;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const QRegularExpressionMatch &m : word.globalMatch(QString::fromUtf8(boxes)))
        words << PdfWord{m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()};
    return words;
}

// A printout's text with the time of printing left out: two prints of one list differ there.
QString withoutPrintingTime(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("打印时间:[-0-9:]+")), QStringLiteral("打印时间:"));
}

// Splits RFC 4180 text into rows of fields.
QList<QStringList> parseDelimited(const QString &text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// ------------------------------------------------------------------ the window

enum class Action { Xlsx, Csv, Print, Preview, Copy };

// A main window on a database with a few rooms, residents and departments; exports go to a
// folder of the test's own, remembered as the last folder used.
class Window {
public:
    Window()
        : w(ws.dir())
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Keldrin"), QStringLiteral("Sorvane"))
            .setValue(QStringLiteral("lists/lastFolder"), out.path());
    }

    void fill()
    {
        CheckInTest::addRoom(ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"));
        CheckInTest::addRoom(ws, QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("女"));
        CheckInTest::addRoom(ws, QStringLiteral("210"), QStringLiteral("6"), QStringLiteral("0"));
        CheckInTest::addResident(ws, QStringLiteral("007"), QStringLiteral("张三"), QStringLiteral("101"));
        CheckInTest::addResident(ws, QStringLiteral("2006010002"), QStringLiteral("李四"), QStringLiteral("101"));
        CheckInTest::addResident(ws, QStringLiteral("2006010003"), QStringLiteral("王五"), QStringLiteral("9"));
        ws.exec(QStringLiteral("insert into 院系专业(院系分类,专业分类) values ('经济技术分院','电子商务|会计电算化|')"));
        ws.exec(QStringLiteral("insert into 院系专业(院系分类,专业分类) values ('外国语学院','日语|')"));
    }

    // Shows the list's page and fills the list through its own buttons.
    QWidget *show(const QString &list)
    {
        auto *tabs = child<QTabWidget>(&w, "高级选择夹1");
        const auto showPage = [tabs](int page) {
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
        };
        if (list == QStringLiteral("超级列表框1")) {
            showPage(0);
            click(child<QPushButton>(&w, "按钮_查询空房"));
        } else if (list == QStringLiteral("超级列表框2")) {
            showPage(1);
            click(child<QPushButton>(&w, "按钮所有房间列表"));
        } else if (list == QStringLiteral("超级列表框4")) {
            showPage(2);
            typeInto(child<QLineEdit>(&w, "编辑框_个人信息查询_按宿舍号"), QStringLiteral("1"));
            click(child<QPushButton>(&w, "按钮_个人信息查询"));
        } else if (list == QStringLiteral("超级列表框5")) {
            showPage(2);
            typeInto(child<QLineEdit>(&w, "编辑框_宿舍信息查询_按宿舍号"), QStringLiteral("1"));
            click(child<QPushButton>(&w, "按钮_宿舍信息查询"));
        } else if (list == QStringLiteral("超级列表框_核对")) {
            showPage(5);
            ws.exec(QStringLiteral("update 宿舍信息 set 已住人数 = '5' where 宿舍号 = '210'"));
            click(child<QPushButton>(&w, "按钮_核对已住人数"));
        } else if (list.startsWith(QStringLiteral("超级列表框_"))) {
            showPage(5);
            click(child<QPushButton>(&w, "按钮_刷新"));
        } else {
            showPage(3);
            click(child<QPushButton>(&w, "按钮_院系分类刷新"));
            if (list == QStringLiteral("列表框2")) {
                auto *departments = child<QListWidget>(&w, "列表框1");
                departments->setCurrentRow(0);
            }
        }
        QCoreApplication::processEvents();
        return child<QWidget>(&w, list);
    }

    Workspace ws;
    TestSupport::MessageLog log;
    QTemporaryDir out;
    MainWindow w;
};

// What a list shows: the column titles, then every row.
QList<QStringList> shownWithHeader(QWidget *list)
{
    QList<QStringList> rows;
    if (auto *report = qobject_cast<ReportListView *>(list)) {
        QStringList header;
        for (int c = 0; c < report->model()->columnCount(); ++c)
            header << report->model()->headerData(c, Qt::Horizontal).toString();
        rows << header << TestSupport::shownRows(report);
    } else {
        auto *box = qobject_cast<QListWidget *>(list);
        rows << QStringList{list->objectName() == QStringLiteral("列表框1") ? QStringLiteral("院系分类") : QStringLiteral("专业分类")};
        for (int i = 0; i < box->count(); ++i)
            rows << QStringList{box->item(i)->text()};
    }
    return rows;
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Residents of room 101 enough for several printed pages, with cells too wide for a portrait page
// together.
void addManyResidents(Workspace &ws, int count)
{
    if (count == 0)
        return;
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("('%1','学生%2','101','男','机械与电子工程学院信息技术系','计算机网络技术与应用管理','2006级1班','13800000001 / 0571-88886666','2008-09-01 08:00:00')")
                    .arg(2006000000 + i).arg(i);
    ws.exec(QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ") + rows.join(u','));
}

// The print dialog answered by its stand-in: printing into this PDF file. Given back when the
// test ends.
[[nodiscard]] auto printInto(const QString &pdf)
{
    ListPrinting::setPrintDialogResponder([pdf](const QString &) { return ListPrinting::PrintChoice{true, pdf}; });
    return qScopeGuard([] { ListPrinting::setPrintDialogResponder({}); });
}

// The print dialog accepted as it shows, printing where it proposes: with no printer set up, a PDF
// file named after the list. `title` gets the dialog's title and `proposed` the file proposed.
// Windows' print dialog takes only the system's printers, so there the PDF file is asked for in
// the program's file dialog instead, answered here with the file it proposes.
#ifdef Q_OS_WIN
const QString kPrintDialogTitle = QStringLiteral("打印到PDF文件");
#else
const QString kPrintDialogTitle = QStringLiteral("打印");
#endif
[[nodiscard]] auto acceptPrintDialog(QString *title = nullptr, QString *proposed = nullptr)
{
#ifdef Q_OS_WIN
    FileDialogs::setResponder([=](const FileDialogs::Request &r) {
        if (title)
            *title = r.title;
        if (proposed)
            *proposed = r.suggested;
        return r.purpose == FileDialogs::Purpose::Save && r.filter == QStringLiteral("PDF文件 (*.pdf)") ? r.suggested : QString();
    });
#else
    whenShown<QPrintDialog>([=](QPrintDialog *d) {
        if (title)
            *title = d->windowTitle();
        if (proposed)
            *proposed = d->printer()->outputFileName();
        d->accept();
    });
#endif
    return qScopeGuard([] { FileDialogs::setResponder({}); });
}

// The list printed from its menu into this PDF file.
void printFromMenu(QWidget *list, const QString &pdf)
{
    const auto answered = printInto(pdf);
    QMenu *menu = openMenu(list);
    QVERIFY(menu);
    choose(menu, QStringLiteral("打印..."));
}

// The list's preview window opened from its menu; `look` is handed the window while it is open.
// The window is closed afterwards unless `look` closed it (also when one of its checks failed).
bool inPreview(QWidget *list, const std::function<void(QDialog *)> &look)
{
    QMenu *menu = openMenu(list);
    if (!menu)
        return false;
    bool shown = false;
    whenShown<QDialog>([&](QDialog *d) {
        const auto close = qScopeGuard([d] {
            if (d->isVisible())
                d->reject();
        });
        shown = d->objectName() == QStringLiteral("对话框_打印预览");
        if (shown)
            look(d);
    });
    choose(menu, QStringLiteral("打印预览..."));
    return shown;
}

// The pages the preview's page view has drawn, in order (the view is the printing module's, asked
// by name).
QList<int> drawnPages(QAbstractScrollArea *view)
{
    QList<int> pages;
    QMetaObject::invokeMethod(view, "drawnPages", Qt::DirectConnection, Q_RETURN_ARG(QList<int>, pages));
    return pages;
}

} // namespace

class TestLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyListEveryAction_data();
    void everyListEveryAction();
    void menuKeyOpensTheMenu();
    void csvDialogRecommendsWorkbook();
    void headingChosenBeforeOutput();
    void csvByteForByte();
    void longTextsWholeAcrossChunks();
    void workbookCells();
    void workbookCellCutAtExcelsLength();
    void workbookControlCharactersReplaced();
    void printedPagesRepeatTheHeader();
    void printCutsOnlyTheTooWideText();
    void printedRowsGrowForLineBreaks();
    void previewPages();
    void previewPrintsAsTheMenu_data();
    void previewPrintsAsTheMenu();
    void failedPrintIsTold_data();
    void failedPrintIsTold();
    void unwritableFolder();
    void printIntoAFullDisk();
    void filesAsPrivateAsTheDatabase();
    void cancelledExportLeavesNoFile();
    void copyCtrlC();
    void sortThenPick_data();
    void sortThenPick();
    void sortsNumbersAndPinyin();
    void refillShowsDatabaseOrder();
    void tooltipForCutOffCell();
    void enterInSearchBoxes();
    void enterSubmitsCheckIn();
    void confirmWindowKeys_data();
    void confirmWindowKeys();
    void translatedButtons();
    void chineseWhateverTheDesksLocale();
    void gradeAndClassChoices();
    void emptyDatabaseHint();
};

void TestLists::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(installToolkitTranslation(*qApp));
}

void TestLists::everyListEveryAction_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("caption"); // the group box the list stands in
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("action");
    const struct {
        const char *list, *caption, *fileName;
    } lists[] = {
        {"超级列表框1", "房间列表", "房间列表"},     {"超级列表框2", "房间列表", "房间列表"},
        {"超级列表框4", "个人信息查询", "个人信息查询"}, {"超级列表框5", "宿舍信息查询", "宿舍信息查询"},
        {"列表框1", "院系信息", "院系分类"},         {"列表框2", "院系信息", "专业分类"},
        {"超级列表框_总览", "占用总览", "占用总览"},   {"超级列表框_院系人数", "院系住宿人数", "院系住宿人数"},
        {"超级列表框_核对", "核对已住人数", "核对已住人数"},
    };
    const struct {
        Action action;
        const char *name;
    } actions[] = {{Action::Xlsx, "xlsx"}, {Action::Csv, "csv"}, {Action::Print, "print"}, {Action::Preview, "preview"}, {Action::Copy, "copy"}};
    for (const auto &l : lists) {
        for (const auto &a : actions)
            QTest::addRow("%s %s", l.list, a.name) << QString::fromUtf8(l.list) << QString::fromUtf8(l.caption)
                                                   << QString::fromUtf8(l.fileName) << int(a.action);
    }
}

void TestLists::everyListEveryAction()
{
    QFETCH(QString, list);
    QFETCH(QString, caption);
    QFETCH(QString, fileName);
    QFETCH(int, action);
    Window win;
    win.fill();
    QWidget *view = win.show(list);
    const QList<QStringList> shown = shownWithHeader(view);
    QVERIFY2(shown.size() >= 2, qPrintable(QStringLiteral("the list shows no rows: %1").arg(win.log.lastText())));

    QMenu *menu = openMenu(view);
    QVERIFY(menu);
    // The list's own entries come first; the room and resident lists add the stays after them.
    QCOMPARE(entryTexts(menu).mid(0, 5), (QStringList{"导出为Excel文件...", "导出为CSV文件...", "打印...", "打印预览...", "复制"}));

    switch (Action(action)) {
    case Action::Xlsx:
    case Action::Csv: {
        const bool xlsx = Action(action) == Action::Xlsx;
        const QString path = win.out.filePath(xlsx ? QStringLiteral("out.xlsx") : QStringLiteral("out.csv"));
        QString title, proposed;
        answerFileDialog(path, &title, &proposed);
        choose(menu, xlsx ? QStringLiteral("导出为Excel文件...") : QStringLiteral("导出为CSV文件..."));
        QCOMPARE(title, xlsx ? QStringLiteral("导出为Excel文件") : QStringLiteral("导出为CSV文件"));
        QCOMPARE(proposed, win.out.filePath(fileName + u'-' + today() + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"))));
        QVERIFY(QFile::exists(path));
        if (xlsx) {
            const Workbook book = readWorkbook(path);
            QCOMPARE(book.sheetName, caption);
            // Above the column titles: the list's title and the number of its rows.
            QCOMPARE(book.rows.value(0).value(0), caption);
            const QString counted = book.rows.value(1).value(0);
            QVERIFY2(counted.startsWith(QStringLiteral("共 %1 条    导出时间:%2").arg(shown.size() - 1).arg(today())), qPrintable(counted));
            QCOMPARE(book.rows.mid(2), shown);
            QCOMPARE(book.frozenTopLeft, QStringLiteral("A4"));
            for (int c = 0; c < shown.first().size(); ++c)
                QVERIFY(book.boldCells.contains(QChar(u'A' + c) + QStringLiteral("3")));
        } else {
            const QByteArray bytes = readAll(path);
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            QCOMPARE(parseDelimited(QString::fromUtf8(bytes.mid(3)), u','), shown);
        }
        QCOMPARE(QDir(win.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        // The export ends by naming the file and its rows.
        QCOMPARE(TestSupport::texts(win.log.boxes),
                 QStringList{QStringLiteral("导出完成,共 %1 行,已保存到:\n%2").arg(shown.size() - 1).arg(QDir::toNativeSeparators(path))});
        win.log.clear();
        break;
    }
    case Action::Print: {
        // No printer is set up here: the print dialog prints to a PDF file, named after the list.
        QString title, proposed;
        {
            const auto accepted = acceptPrintDialog(&title, &proposed);
            choose(menu, QStringLiteral("打印..."));
        }
        QCOMPARE(title, kPrintDialogTitle);
        const QString pdf = win.out.filePath(fileName + u'-' + today() + QStringLiteral(".pdf"));
        QCOMPARE(QDir::cleanPath(proposed), pdf);
        QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(caption), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("共%1条打印时间:").arg(shown.size() - 1) + today()));
        QVERIFY(text.contains(QStringLiteral("第1页/共1页")));
        for (const QString &title : shown.first())
            QVERIFY2(text.contains(title), qPrintable(title));
        QVERIFY(text.contains(shown.at(1).first()));
        break;
    }
    case Action::Preview: {
        menu->close();
        QString title, pages;
        QVERIFY(inPreview(view, [&](QDialog *d) {
            title = d->windowTitle();
            pages = child<QLabel>(d, "标签_页数")->text();
        }));
        QCOMPARE(title, QStringLiteral("打印预览"));
        QCOMPARE(pages, QStringLiteral("/ 1"));
        break;
    }
    case Action::Copy: {
        QGuiApplication::clipboard()->clear();
        choose(menu, QStringLiteral("复制"));
        // Nothing selected: every row, with the header.
        QList<QStringList> copied = parseDelimited(QGuiApplication::clipboard()->text(), u'\t');
        QCOMPARE(copied, shown);
        break;
    }
    }
    QVERIFY2(win.log.boxes.isEmpty(), qPrintable(win.log.lastText()));
}

// A printout's or workbook's title is proposed as the school's name (set on the data page) and
// the list's title; the clerk may change it and number the rows, and the numbering is proposed
// again the next time. 取消 prints and writes nothing. CSV files, read by programs, get no heading.
void TestLists::headingChosenBeforeOutput()
{
    Window win;
    win.fill();
    auto *tabs = child<QTabWidget>(&win.w, "高级选择夹1");
    tabs->setCurrentIndex(5);
    QCoreApplication::processEvents();
    QString settingsTitle;
    whenShown<QDialog>([&](QDialog *d) {
        settingsTitle = d->objectName() + u' ' + d->windowTitle();
        typeInto(child<QLineEdit>(d, "编辑框_学校名称"), QStringLiteral("东湖学院"));
        click(child<QPushButton>(d, "按钮_设置_确定"));
    });
    click(child<QPushButton>(&win.w, "按钮_设置"));
    QCOMPARE(settingsTitle, QStringLiteral("窗口_设置 设置"));

    HeadingDialog::setResponder({});
    const auto restore = qScopeGuard([] {
        HeadingDialog::setResponder([](const QString &, const ListHeading &proposed, qsizetype) { return proposed; });
    });
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    const QList<QStringList> shown = shownWithHeader(rooms);
    QCOMPARE(shown.size(), 4);

    // What the heading dialog showed: its title, the proposed title, numbering, the row count.
    struct Seen {
        QString window, title, count;
        bool numbered = false;
    };
    const auto answerHeading = [](Seen *seen, const QString &title, bool numbered, const char *button) {
        whenShown<QDialog>([=](QDialog *d) {
            *seen = {d->objectName() + u' ' + d->windowTitle(), child<QLineEdit>(d, "编辑框_输出标题")->text(),
                     child<QLabel>(d, "标签_输出条数")->text(), child<QCheckBox>(d, "复选框_输出序号")->isChecked()};
            if (!title.isNull())
                typeInto(child<QLineEdit>(d, "编辑框_输出标题"), title);
            if (child<QCheckBox>(d, "复选框_输出序号")->isChecked() != numbered)
                QTest::keyClick(child<QCheckBox>(d, "复选框_输出序号"), Qt::Key_Space);
            click(child<QPushButton>(d, button));
        });
    };

    Seen seen;
    const QString path = win.out.filePath(QStringLiteral("rooms.xlsx"));
    answerHeading(&seen, QStringLiteral("2026年秋季 房间表"), true, "按钮_输出确定");
    answerFileDialog(path);
    choose(openMenu(rooms), QStringLiteral("导出为Excel文件..."));
    QCOMPARE(seen.window, QStringLiteral("窗口_输出设置 导出设置"));
    QCOMPARE(seen.title, QStringLiteral("东湖学院 房间列表"));
    QCOMPARE(seen.count, QStringLiteral("共 3 条"));
    QVERIFY(!seen.numbered);
    const Workbook book = readWorkbook(path);
    QCOMPARE(book.rows.value(0).value(0), QStringLiteral("2026年秋季 房间表"));
    QVERIFY(book.rows.value(1).value(0).startsWith(QStringLiteral("共 3 条")));
    QCOMPARE(book.rows.value(2), QStringList{QStringLiteral("序号")} + shown.first());
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(book.rows.value(2 + r), QStringList{QString::number(r)} + shown.at(r));
        QVERIFY(book.numberCells.contains(QStringLiteral("A%1").arg(3 + r)));
    }
    QCOMPARE(book.frozenTopLeft, QStringLiteral("A4"));
    win.log.clear();

    // The numbering is proposed again; the edited title is not (another list, another title).
    const QString pdf = win.out.filePath(QStringLiteral("rooms.pdf"));
    {
        const auto answered = printInto(pdf);
        answerHeading(&seen, QString(), true, "按钮_输出确定");
        choose(openMenu(rooms), QStringLiteral("打印..."));
    }
    QCOMPARE(seen.window, QStringLiteral("窗口_输出设置 打印设置"));
    QCOMPARE(seen.title, QStringLiteral("东湖学院 房间列表"));
    QVERIFY(seen.numbered);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("东湖学院房间列表共3条打印时间:")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("序号") + shown.first().join(QString())), qPrintable(text));
    QVERIFY2(text.contains(u'1' + shown.at(1).first()), qPrintable(text));

    // 取消: nothing is printed, and no print dialog was asked for.
    const QString cancelled = win.out.filePath(QStringLiteral("cancelled.pdf"));
    bool printDialogAsked = false;
    ListPrinting::setPrintDialogResponder([&](const QString &) {
        printDialogAsked = true;
        return ListPrinting::PrintChoice{true, cancelled};
    });
    const auto unanswer = qScopeGuard([] { ListPrinting::setPrintDialogResponder({}); });
    for (const QString entry : {QStringLiteral("打印..."), QStringLiteral("打印预览...")}) {
        answerHeading(&seen, QString(), false, "按钮_输出取消");
        choose(openMenu(rooms), entry);
        QCOMPARE(seen.window, QStringLiteral("窗口_输出设置 打印设置"));
    }
    QVERIFY(!printDialogAsked);
    QVERIFY(!QFile::exists(cancelled));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!(w->isVisible() && w->objectName() == QStringLiteral("对话框_打印预览")));

    // A CSV file keeps the column titles on its first line.
    const QString csv = win.out.filePath(QStringLiteral("rooms.csv"));
    answerFileDialog(csv);
    choose(openMenu(rooms), QStringLiteral("导出为CSV文件..."));
    QCOMPARE(parseDelimited(QString::fromUtf8(readAll(csv).mid(3)), u','), shown);
    QCOMPARE(TestSupport::texts(win.log.boxes).size(), 1); // the export's own message only
}

// The CSV export's dialog says to export a workbook for opening in a spreadsheet, and why; the
// workbook's dialog has no such note.
void TestLists::csvDialogRecommendsWorkbook()
{
    Window win;
    win.fill();
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    for (const bool csv : {true, false}) {
        QString note = QStringLiteral("(none)");
        bool shown = false;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            if (auto *label = d->findChild<QLabel *>(QStringLiteral("标签_导出提示"))) {
                note = label->text();
                shown = label->isVisible();
            }
            d->reject();
        });
        QMenu *menu = openMenu(rooms);
        QVERIFY(menu);
        choose(menu, csv ? QStringLiteral("导出为CSV文件...") : QStringLiteral("导出为Excel文件..."));
        if (csv) {
            QVERIFY(shown);
            QCOMPARE(note, QStringLiteral("提示:要在 Excel、WPS 或 LibreOffice 中打开,请用“导出为Excel文件...”。表格程序直接打开 CSV 文件时会改动内容:"
                                          "学号 0012345678 变成 12345678,2E10 变成 20000000000,宿舍号 3-12 变成日期。CSV 文件适合导入本程序或交给其他程序。"));
        } else {
            QCOMPARE(note, QStringLiteral("(none)"));
        }
    }
    QVERIFY(QDir(win.out.path()).entryList(QDir::Files).isEmpty());
}

void TestLists::menuKeyOpensTheMenu()
{
    Window win;
    win.fill();
    QWidget *view = win.show(QStringLiteral("超级列表框2"));
    QMenu *menu = openMenu(view, true);
    QVERIFY(menu);
    QCOMPARE(entryTexts(menu).mid(0, 5).size(), 5);
    QCOMPARE(entryTexts(menu).value(0), QStringLiteral("导出为Excel文件..."));
    menu->close();
}

// A list of thousands of rows is written a few thousand rows at a time: every row is there once,
// in order, quoted and neutralised as a short list's, in the CSV file and on the clipboard alike.
void TestLists::longTextsWholeAcrossChunks()
{
    ListTable table;
    table.header = QStringList{QStringLiteral("宿舍号"), QStringLiteral("宿舍设施"), QStringLiteral("备注"), QStringLiteral("空缺人数")};
    table.wholeNumber = {false, false, false, true};
    QString expectedCsv = QStringLiteral("宿舍号,宿舍设施,备注,空缺人数\r\n");
    QString expectedTabs = QStringLiteral("宿舍号\t宿舍设施\t备注\t空缺人数\r\n");
    for (int i = 0; i < 4500; ++i) {
        const QString n = QString::number(i);
        table.rows.appendRow({n, QStringLiteral("桌椅\"%1\"套,\t").arg(i), QStringLiteral("=A%1").arg(i), QString::number(i % 3 - 1)});
        const QString vacancy = QString::number(i % 3 - 1);
        expectedCsv += n + QStringLiteral(",\"桌椅\"\"%1\"\"套,\t\",'=A%1,").arg(i) + vacancy + QStringLiteral("\r\n");
        expectedTabs += n + QStringLiteral("\t\"桌椅\"\"%1\"\"套,\t\"\t'=A%1\t").arg(i) + vacancy + QStringLiteral("\r\n");
    }
    QCOMPARE(TableText::csv(table), QByteArray("\xEF\xBB\xBF") + expectedCsv.toUtf8());
    QCOMPARE(TableText::tabSeparated(table), expectedTabs);
    QCOMPARE(TableText::tabSeparated(table, {4499, 0}),
             QStringLiteral("宿舍号\t宿舍设施\t备注\t空缺人数\r\n4499\t\"桌椅\"\"4499\"\"套,\t\"\t'=A4499\t1\r\n"
                            "0\t\"桌椅\"\"0\"\"套,\t\"\t'=A0\t-1\r\n"));
}

// The CSV of a small list with every awkward cell, compared byte for byte.
void TestLists::csvByteForByte()
{
    Window win;
    CheckInTest::addRoom(win.ws, QStringLiteral("0101"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("男"),
                         QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("桌椅4套,书柜\"大\"\n两个"),
                         QStringLiteral("+1-24"));
    CheckInTest::addRoom(win.ws, QStringLiteral("@2"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("女"),
                         QStringLiteral("-8661"), QStringLiteral("\t空格"), QStringLiteral("007"));
    auto *rooms = win.show(QStringLiteral("超级列表框2"));
    QCOMPARE(TestSupport::shownColumn(qobject_cast<ReportListView *>(rooms), 0), (QStringList{"0101", "@2"}));
    const QString path = win.out.filePath(QStringLiteral("rooms.csv"));
    QVERIFY(ListActions::of(rooms)->exportTo(path, ListActions::Format::Csv));
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("宿舍号,入住性别,电话号码,可住人数,网线端口,宿舍设施\r\n"
                         "0101,男,\"'=HYPERLINK(\"\"http://x\"\")\",4,'+1-24,\"桌椅4套,书柜\"\"大\"\"\n两个\"\r\n"
                         "'@2,女,'-8661,10,007,'\t空格\r\n").toUtf8();
    QCOMPARE(readAll(path), expected);

    // A negative number in a whole-number column is a number, not a formula.
    CheckInTest::addRoom(win.ws, QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("3"));
    auto *free = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框5")));
    typeInto(child<QLineEdit>(&win.w, "编辑框_宿舍信息查询_按宿舍号"), QStringLiteral("5"));
    click(child<QPushButton>(&win.w, "按钮_宿舍信息查询"));
    QCOMPARE(TestSupport::shownRows(free), (QList<QStringList>{{"5", "8669399", "1-24", "2", "-1", ""}}));
    QVERIFY(ListActions::of(free)->exportTo(path, ListActions::Format::Csv));
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF") + QStringLiteral("宿舍号,宿舍电话,网线端口,可住人数,空缺人数,成员名单\r\n"
                                                                        "5,8669399,1-24,2,-1,\r\n").toUtf8());
}

// Texts stay texts (007, formula-looking cells, a number in a text column), whole-number columns
// are numbers, widths follow the longest text.
void TestLists::workbookCells()
{
    Window win;
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("男"),
                         QStringLiteral("=1+1"), QStringLiteral("热水器1台,电风扇2台,电视机1台,桌椅4套,书柜1个"), QStringLiteral("007"));
    CheckInTest::addResident(win.ws, QStringLiteral("007"), QStringLiteral("@张三"), QStringLiteral("101"));
    auto *rooms = win.show(QStringLiteral("超级列表框2"));
    const QString path = win.out.filePath(QStringLiteral("rooms.xlsx"));
    QVERIFY(ListActions::of(rooms)->exportTo(path, ListActions::Format::Xlsx));
    Workbook book = readWorkbook(path);
    QCOMPARE(book.rows.value(1), (QStringList{"101", "男", "=1+1", "4", "007", "热水器1台,电风扇2台,电视机1台,桌椅4套,书柜1个"}));
    QCOMPARE(book.numberCells, (QSet<QString>{"D2"}));
    QVERIFY(book.formulaCells.isEmpty());
    QCOMPARE(book.widths.size(), 6);
    QVERIFY2(book.widths.at(5) > 40 && book.widths.at(1) < 12, qPrintable(QString::number(book.widths.at(5))));

    auto *residents = win.show(QStringLiteral("超级列表框4"));
    QVERIFY(ListActions::of(residents)->exportTo(path, ListActions::Format::Xlsx));
    book = readWorkbook(path);
    QCOMPARE(book.sheetName, QStringLiteral("个人信息查询"));
    QCOMPARE(book.rows.value(1).mid(0, 2), (QStringList{"@张三", "007"}));
    QVERIFY(book.numberCells.isEmpty());
    QVERIFY(book.formulaCells.isEmpty());
}

// A cell longer than a workbook cell holds (32,767 characters) is cut to that length with a mark
// at its end, a character of two UTF-16 units never split; the export then names each such cell
// by its row in the workbook and its column. A cell within the length is written whole.
void TestLists::workbookCellCutAtExcelsLength()
{
    Window win;
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    const QString longText = QStringLiteral("热水器1台,空调1台,").repeated(4000);     // 44,000 characters
    const QString wide = QString::fromUcs4(U"\U00020000").repeated(20000);          // 40,000 UTF-16 units
    const QString longest = QStringLiteral("桌").repeated(32767);
    rooms->setRows({{"101", "男", "8661", "4", "1-24", longText},
                    {"102", "女", "8662", "4", "1-25", longest},
                    {"103", "女", "8663", "4", "1-26", wide}});
    const QString path = win.out.filePath(QStringLiteral("rooms.xlsx"));
    QVERIFY(ListActions::of(rooms)->exportTo(path, ListActions::Format::Xlsx));
    const QString mark = QStringLiteral("…(超长已截断)");
    QCOMPARE(TestSupport::texts(win.log.boxes),
             QStringList{QStringLiteral("文件已导出到 %2,但有 2 个单元格超出了 Excel 单元格的限制,已作改动:\n"
                                        "第2行“宿舍设施”超过 32767 个字符,已截断,末尾标有“%1”\n"
                                        "第4行“宿舍设施”超过 32767 个字符,已截断,末尾标有“%1”")
                             .arg(mark, QDir::toNativeSeparators(path))});
    const Workbook book = readWorkbook(path);
    QCOMPARE(book.rows.value(1).value(5), longText.left(32767 - mark.size()) + mark);
    QCOMPARE(book.rows.value(2).value(5), longest);
    QCOMPARE(book.rows.value(3).value(5), wide.left(32767 - mark.size() - 1) + mark);
}

// Control characters a workbook cell cannot hold (NUL and the other C0 characters but tab, line
// feed and carriage return) are replaced by their visible symbols instead of cutting the text
// short; the export then names each such cell.
void TestLists::workbookControlCharactersReplaced()
{
    Window win;
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    rooms->setRows({{"101", "男", QStringLiteral("86\u000062"), "4", QStringLiteral("\u001b[31m\u0007"), QStringLiteral("桌椅\t4套\n书柜")}});
    const QString path = win.out.filePath(QStringLiteral("rooms.xlsx"));
    QVERIFY(ListActions::of(rooms)->exportTo(path, ListActions::Format::Xlsx));
    QCOMPARE(TestSupport::texts(win.log.boxes),
             QStringList{QStringLiteral("文件已导出到 %1,但有 2 个单元格超出了 Excel 单元格的限制,已作改动:\n"
                                        "第2行“电话号码”中的控制字符已换成“␀”这样的可见符号\n"
                                        "第2行“网线端口”中的控制字符已换成“␀”这样的可见符号")
                             .arg(QDir::toNativeSeparators(path))});
    QCOMPARE(readWorkbook(path).rows.value(1),
             (QStringList{"101", "男", QStringLiteral("86␀62"), "4", QStringLiteral("␛[31m␇"), QStringLiteral("桌椅\t4套\n书柜")}));
}

// Many rows: the title and the column titles on every page, the pages counted; nine columns do
// not fit a portrait page, so the residents come out in landscape.
void TestLists::printedPagesRepeatTheHeader()
{
    Window win;
    addManyResidents(win.ws, 150);
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"));
    QWidget *list = win.show(QStringLiteral("超级列表框4"));
    QMenu *menu = openMenu(list);
    {
        const auto accepted = acceptPrintDialog();
        choose(menu, QStringLiteral("打印..."));
    }
    const QString pdf = win.out.filePath(QStringLiteral("个人信息查询-") + today() + QStringLiteral(".pdf"));
    const QString info = pdfInfo(pdf);
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 3, qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info)); // landscape
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p);
        QVERIFY2(text.contains(QStringLiteral("第%1页/共%2页").arg(p).arg(pages)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("个人信息查询")));
        QVERIFY(text.contains(QStringLiteral("入住日期")));
    }
    QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("学生149")));

    // Six short columns fit a portrait page.
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    menu = openMenu(rooms);
    {
        const auto accepted = acceptPrintDialog();
        choose(menu, QStringLiteral("打印..."));
    }
    QVERIFY(pdfInfo(win.out.filePath(QStringLiteral("房间列表-") + today() + QStringLiteral(".pdf"))).contains(QStringLiteral("595 x 842 pts (A4)")));
}

// A cell with line breaks makes its row as tall as its lines, in the printout and in the
// preview alike: each line under the one before in the cell's column, the next row under the
// last line; rows of three lines fill three times the pages.
void TestLists::printedRowsGrowForLineBreaks()
{
    Window win;
    for (int k = 0; k < 40; ++k)
        CheckInTest::addRoom(win.ws, QString::number(101 + k), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("男"),
                             QStringLiteral("8661"), QStringLiteral("热水器1台\n空调1台\r\n书柜%1个").arg(k), QStringLiteral("A-01"));
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    const QString pdf = win.out.filePath(QStringLiteral("rooms.pdf"));
    printFromMenu(rooms, pdf);
    const QList<PdfWord> words = pdfWords(pdf, 1);
    const auto at = [&words](const QString &text) {
        for (const PdfWord &w : words) {
            if (w.text == text)
                return w;
        }
        return PdfWord{};
    };
    const PdfWord first = at(QStringLiteral("热水器1台")), second = at(QStringLiteral("空调1台")), third = at(QStringLiteral("书柜0个"));
    const PdfWord next = at(QStringLiteral("102"));
    QVERIFY2(first.y > 0 && second.y > first.y && third.y > second.y && next.y > third.y, qPrintable(pdfText(pdf, 1)));
    QCOMPARE(second.x, first.x);
    QCOMPARE(third.x, first.x);
    QVERIFY(qAbs((second.y - first.y) - (third.y - second.y)) < 0.5);
    QVERIFY(qAbs((next.y - third.y) - (third.y - second.y)) < 0.5);

    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 3, qPrintable(pdfInfo(pdf)));
    QCOMPARE(pdfText(pdf).count(QStringLiteral("空调1台")), 40);
    QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("书柜39个")));
    QString shown;
    QVERIFY(inPreview(rooms, [&](QDialog *d) { shown = child<QLabel>(d, "标签_页数")->text(); }));
    QCOMPARE(shown, QStringLiteral("/ %1").arg(pages));
}

// A text wider than a column may be (under half the line) is cut with "…"; every other text of
// the printout, also the shorter ones of the same column, stands whole.
void TestLists::printCutsOnlyTheTooWideText()
{
    Window win;
    const QString tooWide = QStringLiteral("热水器1台,电风扇2台,电视机1台,桌椅4套,书柜1个,").repeated(8) + QStringLiteral("末尾");
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("男"),
                         QStringLiteral("8661"), tooWide, QStringLiteral("A-01"));
    CheckInTest::addRoom(win.ws, QStringLiteral("102"), QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("女"),
                         QStringLiteral("8662"), QStringLiteral("桌椅6套,书柜2个"), QStringLiteral("A-02"));
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    QMenu *menu = openMenu(rooms);
    {
        const auto accepted = acceptPrintDialog();
        choose(menu, QStringLiteral("打印..."));
    }
    const QString text = pdfText(win.out.filePath(QStringLiteral("房间列表-") + today() + QStringLiteral(".pdf")));
    QVERIFY2(text.contains(QStringLiteral("热水器1台,电风扇2台,电视机1台")), qPrintable(text));
    QVERIFY2(text.contains(u'…') && !text.contains(QStringLiteral("末尾")), qPrintable(text));
    for (const QString &whole : {QStringLiteral("桌椅6套,书柜2个"), QStringLiteral("宿舍设施"), QStringLiteral("8662"), QStringLiteral("A-02")})
        QVERIFY2(text.contains(whole), qPrintable(whole));
}

// The preview of a list of several pages: as many pages as the printout, the first one shown;
// the tool bar's paging and the page box move the view and the box, and scrolling moves the box;
// only the pages that come into view are drawn; turning the paper lays the pages out again, and
// 打印... then prints them turned.
void TestLists::previewPages()
{
    Window win;
    addManyResidents(win.ws, 150);
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"));
    QWidget *list = win.show(QStringLiteral("超级列表框4"));
    const QString printed = win.out.filePath(QStringLiteral("menu.pdf"));
    printFromMenu(list, printed);
    const int pages = pdfPages(printed);
    QVERIFY2(pages >= 5, qPrintable(pdfInfo(printed))); // landscape: 150 rows take five pages or more

    const QString turned = win.out.filePath(QStringLiteral("turned.pdf"));
    const auto answered = printInto(turned);
    int portraitPages = 0;
    QVERIFY(inPreview(list, [&](QDialog *d) {
        auto *count = child<QLabel>(d, "标签_页数");
        auto *box = child<QLineEdit>(d, "输入框_页码");
        auto *view = child<QAbstractScrollArea>(d, "视图_页面");
        QScrollBar *bar = view->verticalScrollBar();
        const auto action = [d](const char *name) { return child<QAction>(d, QString::fromUtf8(name)); };
        QCOMPARE(count->text(), QStringLiteral("/ %1").arg(pages));
        QCOMPARE(box->text(), QStringLiteral("1"));
        QVERIFY(action("动作_横向")->isChecked() && !action("动作_纵向")->isChecked());
        QVERIFY(!action("动作_首页")->isEnabled() && !action("动作_上一页")->isEnabled() && action("动作_末页")->isEnabled());
        QTRY_VERIFY(drawnPages(view).contains(1));
        QCOMPARE(bar->value(), 0);

        action("动作_下一页")->trigger();
        QCOMPARE(box->text(), QStringLiteral("2"));
        const int second = bar->value(); // page 2 at the top
        QVERIFY(second > 0);
        action("动作_末页")->trigger();
        QCOMPARE(box->text(), QString::number(pages));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(!action("动作_下一页")->isEnabled() && !action("动作_末页")->isEnabled());
        QTRY_VERIFY(drawnPages(view).contains(pages));
        // The pages passed over were never in view, so never drawn.
        QVERIFY(!drawnPages(view).contains(3));

        typeInto(box, QStringLiteral("2"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(bar->value(), second);
        QCOMPARE(box->text(), QStringLiteral("2"));
        bar->setValue(2 * second); // scrolled to the top of page 3
        QCOMPARE(box->text(), QStringLiteral("3"));
        action("动作_上一页")->trigger();
        QCOMPARE(bar->value(), second);
        action("动作_首页")->trigger();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(box->text(), QStringLiteral("1"));

        // Portrait: fewer, taller pages with the columns narrowed.
        action("动作_纵向")->trigger();
        QVERIFY(action("动作_纵向")->isChecked() && !action("动作_横向")->isChecked());
        portraitPages = count->text().mid(2).toInt();
        QVERIFY2(portraitPages > 0 && portraitPages < pages, qPrintable(count->text()));
        action("动作_预览打印")->trigger();
        QVERIFY(!d->isVisible()); // printing closes the preview
    }));
    QCOMPARE(pdfPages(turned), portraitPages);
    QVERIFY2(pdfInfo(turned).contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(pdfInfo(turned)));
    QVERIFY2(win.log.boxes.isEmpty(), qPrintable(win.log.lastText()));
}

// 打印... in the preview prints what the menu's 打印... prints: the same pages, line for line.
void TestLists::previewPrintsAsTheMenu_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("residents");
    QTest::newRow("residents, landscape, several pages") << QStringLiteral("超级列表框4") << 80;
    QTest::newRow("rooms, portrait, one page") << QStringLiteral("超级列表框2") << 0;
}

void TestLists::previewPrintsAsTheMenu()
{
    QFETCH(QString, list);
    QFETCH(int, residents);
    Window win;
    win.fill();
    addManyResidents(win.ws, residents);
    QWidget *view = win.show(list);
    const QString fromMenu = win.out.filePath(QStringLiteral("menu.pdf")), fromPreview = win.out.filePath(QStringLiteral("preview.pdf"));
    printFromMenu(view, fromMenu);
    const auto answered = printInto(fromPreview);
    QVERIFY(inPreview(view, [](QDialog *d) { child<QAction>(d, QStringLiteral("动作_预览打印"))->trigger(); }));
    const QString printed = withoutPrintingTime(pdfText(fromMenu));
    QVERIFY2(printed.contains(QStringLiteral("第1页/共")), qPrintable(printed));
    QCOMPARE(withoutPrintingTime(pdfText(fromPreview)), printed);
    QCOMPARE(pdfInfo(fromPreview).section(QStringLiteral("Page size:"), 1, 1).section(u'\n', 0, 0),
             pdfInfo(fromMenu).section(QStringLiteral("Page size:"), 1, 1).section(u'\n', 0, 0));
    QVERIFY2(win.log.boxes.isEmpty(), qPrintable(win.log.lastText()));
}

// A print that cannot be written is told, from the menu and from the preview alike.
void TestLists::failedPrintIsTold_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("menu") << false;
    QTest::newRow("preview") << true;
}

void TestLists::failedPrintIsTold()
{
    QFETCH(bool, fromPreview);
    Window win;
    win.fill();
    QWidget *view = win.show(QStringLiteral("超级列表框2"));
    const QString pdf = win.out.filePath(QStringLiteral("no such folder/rooms.pdf"));
    const auto answered = printInto(pdf);
    if (fromPreview) {
        QVERIFY(inPreview(view, [](QDialog *d) { child<QAction>(d, QStringLiteral("动作_预览打印"))->trigger(); }));
    } else {
        QMenu *menu = openMenu(view);
        QVERIFY(menu);
        choose(menu, QStringLiteral("打印..."));
    }
    QCOMPARE(TestSupport::texts(win.log.boxes),
             QStringList{QStringLiteral("打印失败,无法打印到:%1\n原因:文件夹不存在").arg(QDir::toNativeSeparators(pdf))});
    QVERIFY(!QFile::exists(pdf));
}

// The disk fills while the PDF is written (played by a limit on the size of the files this
// process may write): the user is told, and a PDF of the same name from before is left whole.
void TestLists::printIntoAFullDisk()
{
#ifdef Q_OS_WIN
    QSKIP("the full disk is played by a limit on a POSIX process's file size, which Windows has not");
#else
    Window win;
    win.fill();
    QWidget *view = win.show(QStringLiteral("超级列表框2"));
    const QString pdf = win.out.filePath(QStringLiteral("rooms.pdf"));
    {
        const auto answered = printInto(pdf);
        QMenu *menu = openMenu(view);
        QVERIFY(menu);
        choose(menu, QStringLiteral("打印..."));
    }
    QVERIFY(win.log.boxes.isEmpty());
    const QByteArray before = readAll(pdf);
    QVERIFY(before.size() > 4096);

    struct rlimit usual {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &usual), 0);
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    {
        struct rlimit small = usual;
        small.rlim_cur = 2048;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto lifted = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &usual);
            std::signal(SIGXFSZ, signalBefore);
        });
        const auto answered = printInto(pdf);
        QMenu *menu = openMenu(view);
        QVERIFY(menu);
        choose(menu, QStringLiteral("打印..."));
    }
    QCOMPARE(TestSupport::texts(win.log.boxes),
             QStringList{QStringLiteral("打印失败,无法打印到:%1\n原因:文件没有写完整,磁盘空间可能不足").arg(QDir::toNativeSeparators(pdf))});
    QCOMPARE(readAll(pdf), before);
    QCOMPARE(QDir(win.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rooms.pdf"});
#endif
}

// Exports and printouts hold students' names and numbers: a private database gives private files.
void TestLists::filesAsPrivateAsTheDatabase()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are POSIX's; Windows keeps who may read a file in the folder's access list");
#else
    Window win;
    win.fill();
    QWidget *view = win.show(QStringLiteral("超级列表框4"));
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 0777, 8) : QStringLiteral("none");
    };
    const mode_t mask = ::umask(022);
    const auto maskBack = qScopeGuard([mask] { ::umask(mask); });
    for (const auto &[databaseMode, fileMode] : {std::pair{0600, "600"}, std::pair{0640, "640"}, std::pair{0644, "644"}}) {
        QVERIFY(::chmod(QFile::encodeName(win.ws.databasePath()).constData(), mode_t(databaseMode)) == 0);
        for (const QString &name : {QStringLiteral("学生.csv"), QStringLiteral("学生.xlsx")}) {
            const QString path = win.out.filePath(name);
            QVERIFY(ListActions::of(view)->exportTo(path, name.endsWith(u"csv") ? ListActions::Format::Csv : ListActions::Format::Xlsx));
            QCOMPARE(modeOf(path), QString::fromLatin1(fileMode));
        }
        win.log.clear(); // the two exports' messages naming their files
        const QString pdf = win.out.filePath(QStringLiteral("学生.pdf"));
        const auto answered = printInto(pdf);
        QMenu *menu = openMenu(view);
        QVERIFY(menu);
        choose(menu, QStringLiteral("打印..."));
        QCOMPARE(modeOf(pdf), QString::fromLatin1(fileMode));
    }
    QVERIFY(win.log.boxes.isEmpty());
#endif
}

// A folder that cannot be written: the user is told which file and why; nothing is left there,
// and a file already there is kept as it was.
void TestLists::unwritableFolder()
{
    Window win;
    win.fill();
    auto *rooms = win.show(QStringLiteral("超级列表框2"));
    QTemporaryDir locked;
    const QString kept = locked.filePath(QStringLiteral("rooms.csv"));
    {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    QVERIFY(QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner));
    for (const auto &[name, format] : {std::pair{QStringLiteral("rooms.xlsx"), ListActions::Format::Xlsx},
                                       std::pair{QStringLiteral("rooms.csv"), ListActions::Format::Csv}}) {
        win.log.clear();
        const QString path = locked.filePath(name);
        {
            TestSupport::WithoutPermissionOverride asOrdinaryUser;
            QFile probe(locked.filePath(QStringLiteral("probe")));
            if (probe.open(QIODevice::WriteOnly))
                QSKIP("this process can write into a read-only folder and cannot give up that power");
            QVERIFY(!ListActions::of(rooms)->exportTo(path, format));
        }
        QCOMPARE(CheckInTest::describeAll(win.log.boxes),
                 QStringList{CheckInTest::plainBox(QStringLiteral("导出失败,文件没有保存。\n无法写入文件:%1\n原因:没有写入该位置的权限").arg(path))});
    }
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QDir(locked.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rooms.csv"});
    QCOMPARE(readAll(kept), QByteArray("old content"));
}

// Cancelling the progress dialog of a long export leaves no file, and an older file of the same
// name as it was.
void TestLists::cancelledExportLeavesNoFile()
{
    Window win;
    auto *list = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    std::vector<QStringList> rows;
    for (int i = 0; i < 100000; ++i)
        rows.push_back({QString::number(i), QStringLiteral("男"), QStringLiteral("8661"), QStringLiteral("4"), QStringLiteral("1-24"), QStringLiteral("桌椅4套")});
    list->setRows(std::move(rows));
    const int delay = ListActions::progressDelayMs;
    ListActions::progressDelayMs = 0;
    for (const auto format : {ListActions::Format::Xlsx, ListActions::Format::Csv}) {
        const QString path = win.out.filePath(QStringLiteral("big"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old content");
        }
        QString label;
        whenShown<QProgressDialog>([&](QProgressDialog *d) {
            label = d->labelText();
            click(d->findChild<QPushButton *>());
        });
        QVERIFY(!ListActions::of(list)->exportTo(path, format));
        QCOMPARE(label, QStringLiteral("正在导出 100000 行..."));
        QCOMPARE(QDir(win.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big"});
        QCOMPARE(readAll(path), QByteArray("old content"));
        QVERIFY(win.log.boxes.isEmpty());
    }
    ListActions::progressDelayMs = delay;
}

// Ctrl+C copies the selected row with the header; on a list box, the selected entry.
void TestLists::copyCtrlC()
{
    Window win;
    win.fill();
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    rooms->selectRow(1);
    rooms->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(rooms, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("宿舍号\t入住性别\t电话号码\t可住人数\t网线端口\t宿舍设施\r\n9\t女\t8669399\t10\t1-24\t桌椅4套\r\n"));

    auto *departments = qobject_cast<QListWidget *>(win.show(QStringLiteral("列表框1")));
    departments->setCurrentRow(1);
    QTest::keyClick(departments, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("院系分类\r\n外国语学院\r\n"));
}

void TestLists::sortThenPick_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("edit"); // the form field the pick fills with the room number
    QTest::newRow("availability by capacity") << "超级列表框1" << 3 << "编辑框_入住房号";
    QTest::newRow("room list by number") << "超级列表框2" << 0 << "编辑框_宿舍房号登记";
    QTest::newRow("room list by capacity") << "超级列表框2" << 3 << "编辑框_宿舍房号登记";
}

// After a sort, picking a row fills the form from the row clicked, not from the row that stood
// there before.
void TestLists::sortThenPick()
{
    QFETCH(QString, list);
    QFETCH(int, column);
    QFETCH(QString, edit);
    Window win;
    win.fill();
    auto *view = qobject_cast<ReportListView *>(win.show(list));
    const QStringList before = TestSupport::shownColumn(view, 0);
    QHeaderView *header = view->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    const QStringList after = TestSupport::shownColumn(view, 0);
    QVERIFY2(after != before, qPrintable(after.join(u' ')));
    for (int row = 0; row < view->rowCount(); ++row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 1)).center());
        QCOMPARE(child<QLineEdit>(&win.w, edit)->text(), after.at(row));
        if (list == QStringLiteral("超级列表框2"))
            QCOMPARE(child<QLineEdit>(&win.w, "编辑框_宿舍可住人数登记")->text(), view->cell(row, 3));
    }
    if (list == QStringLiteral("超级列表框2")) {
        // 删除房间 removes the room of the row clicked last, sorted or not. Room 210 is the one
        // without residents, and it stands at another row than before the sort.
        const int emptyRow = after.indexOf(QStringLiteral("210"));
        QVERIFY(emptyRow != before.indexOf(QStringLiteral("210")));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(emptyRow, 1)).center());
        win.log.answers.push_back(Messages::Answer::Yes);
        click(child<QPushButton>(&win.w, "按钮_删除房间"));
        QCOMPARE(win.ws.scalar(QStringLiteral("select count(*) from 宿舍信息 where 宿舍号='210'")), QStringLiteral("0"));
        QCOMPARE(win.ws.scalar(QStringLiteral("select count(*) from 宿舍信息")), QStringLiteral("2"));
    }
}

void TestLists::sortsNumbersAndPinyin()
{
    Window win;
    win.fill();
    CheckInTest::addResident(win.ws, QStringLiteral("2006010004"), QStringLiteral("赵六"), QStringLiteral("210"));
    CheckInTest::addResident(win.ws, QStringLiteral("2006010005"), QStringLiteral("Anna"), QStringLiteral("210"));
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    rooms->sortByColumn(3, Qt::AscendingOrder);
    QCOMPARE(TestSupport::shownColumn(rooms, 3), (QStringList{"4", "6", "10"}));
    rooms->sortByColumn(0, Qt::AscendingOrder); // room numbers are texts
    QCOMPARE(TestSupport::shownColumn(rooms, 0), (QStringList{"101", "210", "9"}));
    auto *residents = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框4")));
    child<QLineEdit>(&win.w, "编辑框_个人信息查询_按宿舍号")->clear();
    typeInto(child<QLineEdit>(&win.w, "编辑框_个人信息查询_按学号"), QStringLiteral("0"));
    click(child<QPushButton>(&win.w, "按钮_个人信息查询"));
    residents->sortByColumn(0, Qt::AscendingOrder);
    // Pinyin: li, wang, zhang, zhao; the Chinese collation puts Chinese before Latin letters.
    QCOMPARE(TestSupport::shownColumn(residents, 0), (QStringList{"李四", "王五", "张三", "赵六", "Anna"}));
    residents->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(TestSupport::shownColumn(residents, 0), (QStringList{"Anna", "赵六", "张三", "王五", "李四"}));
}

// A new search shows its rows in the database's order again, with no sort arrow.
void TestLists::refillShowsDatabaseOrder()
{
    Window win;
    win.fill();
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    const QStringList stored = TestSupport::shownColumn(rooms, 0);
    rooms->sortByColumn(3, Qt::DescendingOrder);
    QVERIFY(TestSupport::shownColumn(rooms, 0) != stored);
    click(child<QPushButton>(&win.w, "按钮所有房间列表"));
    QCOMPARE(TestSupport::shownColumn(rooms, 0), stored);
    QCOMPARE(rooms->header()->sortIndicatorSection(), -1);
}

void TestLists::tooltipForCutOffCell()
{
    Window win;
    const QString longText = QStringLiteral("热水器1台,电风扇2台,电视机1台,桌椅4套,书柜1个,衣柜4个,空调1台");
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("男"),
                         QStringLiteral("8661"), longText);
    auto *rooms = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框2")));
    win.w.activateWindow();
    const auto tipAt = [&](int column) {
        const QRect cell = rooms->visualRect(rooms->model()->index(0, column));
        QHelpEvent e(QEvent::ToolTip, cell.center(), rooms->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(rooms->viewport(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(0), QString()); // "101" fits
    QCOMPARE(tipAt(5), longText);
}

void TestLists::enterInSearchBoxes()
{
    Window win;
    win.fill();
    win.w.buildEveryPage(); // every page's controls, as after the user has opened each page
    win.w.activateWindow();
    const struct {
        const char *box, *list;
        int rows;
    } cases[] = {
        {"编辑框_房号查询", "超级列表框1", 2},                   // 101, 210 have free places
        {"编辑框_个人信息查询_按姓名", "超级列表框4", 1},
        {"编辑框_个人信息查询_按学号", "超级列表框4", 1},
        {"编辑框_个人信息查询_按宿舍号", "超级列表框4", 2},
        {"编辑框_宿舍信息查询_按宿舍号", "超级列表框5", 2},
        {"编辑框_宿舍信息查询_按网线端口", "超级列表框5", 3},
        {"编辑框_宿舍信息查询_按空缺人数", "超级列表框5", 1},
    };
    const QStringList keys{"1", "张", "007", "101", "10", "1-24", "9"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const char *clear : {"编辑框_个人信息查询_按姓名", "编辑框_个人信息查询_按学号", "编辑框_个人信息查询_按宿舍号",
                                  "编辑框_宿舍信息查询_按宿舍号", "编辑框_宿舍信息查询_按网线端口", "编辑框_宿舍信息查询_按空缺人数"})
            child<QLineEdit>(&win.w, clear)->clear();
        auto *list = child<ReportListView>(&win.w, cases[i].list);
        list->setRows({});
        auto *box = child<QLineEdit>(&win.w, cases[i].box);
        typeInto(box, keys.at(int(i)));
        QTest::keyClick(box, i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        QCOMPARE(list->rowCount(), cases[i].rows);
    }
    // The check-out look-up.
    auto *number = child<QLineEdit>(&win.w, "编辑框_登记迁出_学号查询");
    typeInto(number, QStringLiteral("007"));
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(&win.w, "编辑框_登记迁出_房号")->text(), QStringLiteral("101"));
}

void TestLists::enterSubmitsCheckIn()
{
    Window win;
    win.fill();
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住姓名"), QStringLiteral("孙七"));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住学号"), QStringLiteral("2009000001"));
    auto *room = child<QLineEdit>(&win.w, "编辑框_入住房号");
    typeInto(room, QStringLiteral("210"));
    QVERIFY(CheckInTest::openConfirmWindows().isEmpty());
    QTest::keyClick(room, Qt::Key_Return);
    QCOMPARE(CheckInTest::openConfirmWindows().size(), 1);
    CheckInTest::openConfirmWindows().first()->close();
}

void TestLists::confirmWindowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");  // residents of room 210 afterwards
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << "1" << QStringList{CheckInTest::plainBox(QStringLiteral("录入成功"))};
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "1" << QStringList{CheckInTest::plainBox(QStringLiteral("录入成功"))};
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "0" << QStringList{};
}

void TestLists::confirmWindowKeys()
{
    QFETCH(int, key);
    QFETCH(QString, stored);
    QFETCH(QStringList, boxes);
    Window win;
    win.fill();
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住姓名"), QStringLiteral("孙七"));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住学号"), QStringLiteral("2009000001"));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住房号"), QStringLiteral("210"));
    click(child<QPushButton>(&win.w, "按钮_登记入住"));
    QPointer<ConfirmWindow> confirm = CheckInTest::openConfirmWindows().value(0);
    QVERIFY(confirm);
    confirm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(confirm));
    // The focus in the summary box: the keys still reach the buttons.
    confirm->findChild<QWidget *>(QStringLiteral("编辑框1"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!confirm || !confirm->isVisible());
    QCOMPARE(win.ws.scalar(QStringLiteral("select count(*) from 个人信息 where 宿舍号='210'")), stored);
    QCOMPARE(CheckInTest::occupancy(win.ws, QStringLiteral("210")), stored);
    QCOMPARE(CheckInTest::describeAll(win.log.boxes), boxes);
}

// The toolkit's own buttons speak Chinese: a real box of the message layer, and the question
// the export dialog asks before replacing a file.
void TestLists::translatedButtons()
{
    QStringList seen;
    const auto readButtons = [&seen](QMessageBox *box) {
        seen.clear();
        for (QAbstractButton *b : box->buttons())
            seen << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        seen.sort();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().first()->click();
    };
    Messages::setResponder({});
    whenShown<QMessageBox>(readButtons);
    QCOMPARE(Messages::ask(nullptr, QStringLiteral("删除该项也将删除所有对应的专业分类,是否继续?"), QStringLiteral("警告!")), Messages::Answer::Ok);
    QCOMPARE(seen, (QStringList{"取消", "确定"}));
    whenShown<QMessageBox>(readButtons);
    Messages::show(nullptr, QStringLiteral("录入成功"));
    QCOMPARE(seen, QStringList{"确定"});

    // Exporting over an existing file: the file dialog asks with Yes and No.
    Window win;
    win.fill();
    QWidget *rooms = win.show(QStringLiteral("超级列表框2"));
    const QString path = win.out.filePath(QStringLiteral("rooms.csv"));
    QVERIFY(ListActions::of(rooms)->exportTo(path, ListActions::Format::Csv));
    QStringList question;
    whenShown<QFileDialog>([&](QFileDialog *d) {
        whenShown<QMessageBox>([&](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                question << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
            question.sort();
            box->button(QMessageBox::No)->click();
        });
        // The name typed into the dialog's name box, as a user types a whole path there.
        child<QLineEdit>(d, "fileNameEdit")->setText(path);
        static_cast<QDialog *>(d)->accept(); // the Save button's work
        if (d->isVisible())
            d->reject();
    });
    ListActions::of(rooms)->exportWithDialog(ListActions::Format::Csv);
    QCOMPARE(question, (QStringList{"否", "是"}));
}

void TestLists::gradeAndClassChoices()
{
    Window win;
    win.fill();
    auto *grade = child<QComboBox>(&win.w, "组合框_入住年级");
    auto *classes = child<QComboBox>(&win.w, "组合框_入住班级");
    QStringList years;
    for (int y = 2006; y <= QDate::currentDate().year() + 1; ++y)
        years << QString::number(y) + QStringLiteral("级");
    QStringList items;
    for (int i = 0; i < grade->count(); ++i)
        items << grade->itemText(i);
    QCOMPARE(items, years);
    items.clear();
    for (int i = 0; i < classes->count(); ++i)
        items << classes->itemText(i);
    QCOMPARE(items.size(), 30);
    QCOMPARE(items.first(), QStringLiteral("1班"));
    QCOMPARE(items.last(), QStringLiteral("30班"));
    QVERIFY(!grade->isEditable());
    QVERIFY(!classes->isEditable());

    // This year's student is recorded with this year's grade.
    const QString thisYear = QString::number(QDate::currentDate().year()) + QStringLiteral("级");
    grade->setCurrentIndex(grade->findText(thisYear));
    classes->setCurrentIndex(classes->findText(QStringLiteral("25班")));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住姓名"), QStringLiteral("赵六"));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住学号"), QStringLiteral("2026000001"));
    typeInto(child<QLineEdit>(&win.w, "编辑框_入住房号"), QStringLiteral("210"));
    click(child<QPushButton>(&win.w, "按钮_登记入住"));
    ConfirmWindow *confirm = CheckInTest::openConfirmWindows().value(0);
    QVERIFY(confirm);
    click(confirm->findChild<QPushButton *>(QStringLiteral("按钮1")));
    QCOMPARE(win.ws.scalar(QStringLiteral("select 班级 from 个人信息 where 学号='2026000001'")), thisYear + QStringLiteral("25班"));
}

void TestLists::emptyDatabaseHint()
{
    Window win;
    auto *list = qobject_cast<ReportListView *>(win.show(QStringLiteral("超级列表框1")));
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(list->placeholderText(), noRoomsHint());
    click(child<QPushButton>(&win.w, "按钮_查询满房"));
    QCOMPARE(list->placeholderText(), noRoomsHint());
    // With a room stored, an empty answer is just an empty answer.
    CheckInTest::addRoom(win.ws, QStringLiteral("101"), QStringLiteral("4"), QStringLiteral("2"));
    click(child<QPushButton>(&win.w, "按钮_查询满房"));
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(list->placeholderText(), QString());
    click(child<QPushButton>(&win.w, "按钮_查询空房"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->placeholderText(), QString());
}

// Dates and the file dialogs' names of file kinds are Chinese under any locale of the desk.
void TestLists::chineseWhateverTheDesksLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QVERIFY(installToolkitTranslation(*qApp));
    QCOMPARE(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("d MMM")), QStringLiteral("14 12月"));
    QCOMPARE(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment(), QStringLiteral("文件夹"));
    QLocale::setDefault(before);
}

SORVANE_TEST_MAIN(TestLists)
#include "test_lists.moc"
