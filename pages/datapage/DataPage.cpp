/*
 * Builds and runs the data management page: an occupancy overview by gender with share bars and
 * residents per department, a check of stored occupancy against counted residents with a
 * correction, import of students or rooms through a preview dialog, backup, restore and settings,
 * and buttons opening the accounts, log and allocation windows. The constructor only names the
 * page; build() must run before the page is first shown, as showEvent calls refreshOverview, which
 * uses the controls build makes. Each action opens a Session, reads or writes, ends it, then
 * reports through the page context.
 */
#include "pages/datapage/DataPage.h"

#include "core/Backup.h"
#include "core/DataOverview.h"
#include "pages/accounts/AccountsWindow.h"
#include "pages/accounts/LogWindow.h"
#include "pages/allocation/AllocationWindow.h"
#include "pages/datapage/ImportPreview.h"
#include "widgets/WindowPlace.h"
#include "lists/ListActions.h"
#include "widgets/DatabaseInUse.h"
#include "widgets/Anchors.h"
#include "widgets/Failure.h"
#include "widgets/ListRefresh.h"
#include "widgets/FileDialogs.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "widgets/UserSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// Makes a group box through named, with its caption, at a fixed place; control, button and label
// below do the same for other widgets.
QGroupBox *groupBox(QWidget *page, const char *name, const QString &caption, QRect where)
{
    auto *box = named<QGroupBox>(page, name, caption);
    box->setGeometry(where);
    return box;
}

template <typename W>
W *control(QWidget *parent, const char *name, QRect where)
{
    auto *w = named<W>(parent, name);
    w->setGeometry(where);
    return w;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect where)
{
    auto *b = control<QPushButton>(parent, name, where);
    b->setText(caption);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, QRect where)
{
    auto *l = control<QLabel>(parent, name, where);
    l->setText(caption);
    return l;
}

// The two notes of 标签_备份说明: showServerMode picks kServerNote for a database that is not a file,
// kFileNote otherwise.
const QString kFileNote = QStringLiteral("每天第一次启动程序时,自动备份到数据库文件旁的 backups 文件夹,保留最近 30 份。");
const QString kServerNote = QStringLiteral("数据保存在数据库服务器上,请用服务器自带的工具(pg_dump)备份和恢复数据。");

// The message for a write that failed, by its cause; what names what was left undone.
QString writeFailureText(const Outcome &failed, const QString &what)
{
    // Busy, read-only, unreachable and damaged causes each get their own sentence with what
    // inserted; WrongForm, OutcomeUnknown and NotPermitted use shared texts without what; any
    // other cause reads as a refusal. A Busy failure with what "未导入任何数据" reads
    // "数据库正被其他用户写入,未导入任何数据。请稍后再试。".
    switch (failed.cause) {
    case Cause::Busy:
        return QStringLiteral("数据库正被其他用户写入,%1。请稍后再试。").arg(what);
    case Cause::ReadOnly:
        return QStringLiteral("数据库文件只能读取,不能写入,%1。").arg(what);
    case Cause::FileMissing:
    case Cause::ServerUnreachable:
        return QStringLiteral("无法打开数据库,%1。").arg(what);
    case Cause::WrongForm:
        return kSchemaMismatchMessage;
    case Cause::Damaged:
        return QStringLiteral("数据库文件已损坏,%1。").arg(what);
    case Cause::OutcomeUnknown:
        return kOutcomeUnknown + u'。';
    case Cause::NotPermitted:
        return kNotPermitted + u'。';
    default:
        return QStringLiteral("数据库拒绝了这项操作,%1。").arg(what);
    }
}

// A window of its own, centred on the main window at its last size.
void openOwnWindow(QWidget *window)
{
    WindowPlace::open(window, window->parentWidget(), window->size());
    window->show();
    window->raise();
    window->activateWindow();
}

QString genderCaption(const QString &gender)
{
    // An empty gender shows as 未设定 in the overview's gender column.
    return gender.isEmpty() ? QStringLiteral("未设定") : gender;
}

} // namespace

// checkInOpen lets restore ask whether a check-in still waits for confirmation; it may be empty,
// which restore treats as no.
DataPage::DataPage(const PageContext &page, std::function<bool()> checkInOpen, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_checkInOpen(std::move(checkInOpen))
{
    setObjectName(QStringLiteral("页面5"));
}

void DataPage::build()
{
    // Positions as on the other pages: relative to the tab control, the page's group boxes from
    // 32 pixels down.
    QGroupBox *overview = groupBox(this, "分组框_总览", QStringLiteral("占用总览"), {8, 32, 800, 262});
    m_overview = control<ReportListView>(overview, "超级列表框_总览", {10, 20, 530, 104});
    // Three gender lines plus a total line, all written by refreshOverview.
    m_overview->setColumns({
        {QStringLiteral("入住性别"), 62, 0},
        {QStringLiteral("房间数"), 56, 1},
        {QStringLiteral("床位数"), 56, 1},
        {QStringLiteral("已住人数"), 62, 1},
        {QStringLiteral("空床位"), 56, 1},
        {QStringLiteral("空房间"), 56, 1},
        {QStringLiteral("满房间"), 56, 1},
        {QStringLiteral("超员房间"), 62, 1},
    });
    // Index k matches byGender[k] in refreshOverview: male, female, then rooms with no gender set.
    const char *barLabels[3] = {"标签_男生宿舍", "标签_女生宿舍", "标签_未设性别宿舍"};
    const char *barNames[3] = {"进度条_男生宿舍", "进度条_女生宿舍", "进度条_未设性别宿舍"};
    const QString barCaptions[3] = {QStringLiteral("男生宿舍:"), QStringLiteral("女生宿舍:"), QStringLiteral("未设性别:")};
    for (int k = 0; k < 3; ++k) {
        label(overview, barLabels[k], barCaptions[k], {10, 134 + 28 * k, 70, 20});
        m_bars[k] = control<QProgressBar>(overview, barNames[k], {84, 132 + 28 * k, 456, 22});
        // An empty bar until the first refresh sets its real range.
        m_bars[k]->setRange(0, 1);
        m_bars[k]->setValue(0);
        m_bars[k]->setTextVisible(true);
    }
    m_residents = label(overview, "标签_住宿人数", QString(), {10, 222, 440, 28});
    m_residents->setWordWrap(true);
    QPushButton *refresh = button(overview, "按钮_刷新", QStringLiteral("刷新"), {466, 224, 74, 26});
    m_departments = control<ReportListView>(overview, "超级列表框_院系人数", {550, 20, 240, 230});
    m_departments->setColumns({{QStringLiteral("院系"), 160, 0}, {QStringLiteral("住宿人数"), 60, 1}});
    ListActions::attach(m_overview);
    ListActions::attach(m_departments, QStringLiteral("院系住宿人数"));

    QGroupBox *check = groupBox(this, "分组框_核对", QStringLiteral("核对已住人数"), {8, 298, 440, 230});
    m_check = control<ReportListView>(check, "超级列表框_核对", {10, 20, 420, 166});
    m_check->setColumns({
        {QStringLiteral("问题"), 96, 0},
        {QStringLiteral("宿舍号"), 64, 0},
        {QStringLiteral("已住人数"), 60, 1},
        {QStringLiteral("实际人数"), 60, 1},
        {QStringLiteral("学号"), 76, 0},
        {QStringLiteral("姓名"), 60, 0},
    });
    ListActions::attach(m_check);
    QPushButton *checkButton = button(check, "按钮_核对已住人数", QStringLiteral("核对已住人数"), {10, 194, 110, 26});
    m_correct = button(check, "按钮_按实际人数更正", QStringLiteral("按实际人数更正"), {128, 194, 120, 26});
    // Off until showCheck finds at least one room whose stored count differs.
    m_correct->setEnabled(false);
    m_checkResult = label(check, "标签_核对结果", QString(), {256, 196, 176, 22});

    QGroupBox *import = groupBox(this, "分组框_导入", QStringLiteral("批量导入"), {456, 298, 352, 108});
    QPushButton *importResidents = button(import, "按钮_导入学生", QStringLiteral("导入学生..."), {12, 22, 100, 26});
    QPushButton *importRooms = button(import, "按钮_导入房间", QStringLiteral("导入房间..."), {124, 22, 100, 26});
    QPushButton *accounts = button(import, "按钮_账号与权限", QStringLiteral("账号与权限..."), {236, 22, 106, 26});
    QPushButton *log = button(import, "按钮_操作日志", QStringLiteral("操作日志..."), {236, 56, 106, 26});
    QPushButton *allocate = button(import, "按钮_新生分配", QStringLiteral("新生分配..."), {236, 84, 106, 20});
    // openAllocation reports its own failed read and returns null; the result is not needed here.
    connect(allocate, &QPushButton::clicked, this, [this] { openAllocation(m_page.state.DatabasePath, window()); });
    label(import, "标签_文件编码", QStringLiteral("CSV 编码:"), {12, 62, 64, 16});
    m_encoding = control<QComboBox>(import, "组合框_文件编码", {80, 58, 144, 22});
    // Each item carries its encoding as int data, turned back into Csv::Encoding by importFile.
    for (Csv::Encoding e : {Csv::Encoding::Auto, Csv::Encoding::Utf8, Csv::Encoding::Gb18030})
        m_encoding->addItem(Csv::encodingName(e), int(e));
    // Beside 按钮_新生分配: the short form, the whole sentence in its tip.
    label(import, "标签_导入说明", QStringLiteral("支持 .xlsx 和 .csv,按表头取列。"), {12, 86, 218, 16})
        ->setToolTip(QStringLiteral("支持 Excel (.xlsx) 和 CSV 文件,按表头的列名取列。"));

    QGroupBox *backup = groupBox(this, "分组框_备份", QStringLiteral("数据备份"), {456, 410, 352, 118});
    m_backup = button(backup, "按钮_备份数据库", QStringLiteral("备份数据库..."), {12, 22, 110, 26});
    m_restore = button(backup, "按钮_恢复数据库", QStringLiteral("恢复数据库..."), {134, 22, 110, 26});
    QPushButton *settings = button(backup, "按钮_设置", QStringLiteral("设置..."), {256, 22, 84, 26});
    m_backupNote = label(backup, "标签_备份说明", kFileNote, {12, 54, 328, 32});
    m_backupNote->setWordWrap(true);
    m_backupNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_databaseInUse = label(backup, "标签_数据库位置", QString(), {12, 86, 328, 28});
    m_databaseInUse->setWordWrap(true);
    m_databaseInUse->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_databaseInUse->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // A larger window widens the overview and its department list and gives the check's list
    // the added height; the import and backup groups keep to the right.
    Anchors::follow(this, {{overview, Anchors::kGrowWide}, {check, {0, 0, 0, 1}}, {import, Anchors::kStayRight}, {backup, Anchors::kStayRight}});
    Anchors::follow(overview, {{m_departments, Anchors::kGrowWide}});
    Anchors::follow(check, {{m_check, {0, 0, 0, 1}}, {checkButton, Anchors::kStayBelow}, {m_correct, Anchors::kStayBelow}, {m_checkResult, Anchors::kStayBelow}});

    connect(refresh, &QPushButton::clicked, this, [this] { refreshOverview(); });
    connect(checkButton, &QPushButton::clicked, this, [this] { checkCounts(); });
    connect(m_correct, &QPushButton::clicked, this, [this] { correctCounts(); });
    connect(importResidents, &QPushButton::clicked, this, [this] { importFile(Import::Kind::Residents); });
    connect(importRooms, &QPushButton::clicked, this, [this] { importFile(Import::Kind::Rooms); });
    connect(m_backup, &QPushButton::clicked, this, [this] { backUp(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { restore(); });
    // The accounts and log windows are made anew on each click, as children of the main window.
    connect(accounts, &QPushButton::clicked, this, [this] { openOwnWindow(new AccountsWindow(m_page.state.DatabasePath, &m_page.window)); });
    connect(log, &QPushButton::clicked, this, [this] { openOwnWindow(new LogWindow(m_page.state.DatabasePath, &m_page.window)); });
    connect(settings, &QPushButton::clicked, this, [this] { editSettings(); });
}

void DataPage::editSettings()
{
    // A dialog on the stack, run by exec; its controls are its children and go with it on return.
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("窗口_设置"));
    dialog.setWindowTitle(QStringLiteral("设置"));
    auto *school = new QLineEdit(schoolName(), &dialog);
    school->setObjectName(QStringLiteral("编辑框_学校名称"));
    school->setMinimumWidth(300);
    school->setMaxLength(60);
    auto *note = new QLabel(QStringLiteral("打印和导出Excel文件时,标题以学校名称开头。"), &dialog);
    note->setObjectName(QStringLiteral("标签_学校名称说明"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("学校名称:"), school);
    form->addRow(QString(), note);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("按钮_设置_确定"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("按钮_设置_取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *column = new QVBoxLayout(&dialog);
    column->addLayout(form);
    column->addWidget(buttons);
    // Cancel or closing the dialog leaves the stored school name as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QSettings kept = userSettings();
    // Stored trimmed, so a name of spaces only is stored as the empty text.
    kept.setValue(kSchoolNameKey, school->text().trimmed());
}

void DataPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The overview is read again each time the page is shown, so it reflects writes made on other
    // pages.
    refreshOverview();
}

void DataPage::showServerMode()
{
    // With a database that is not a file, both file buttons are disabled and the note points to
    // the server's tools.
    const bool server = !Backup::onFile(m_page.state.DatabasePath);
    m_backup->setEnabled(!server);
    m_restore->setEnabled(!server);
    m_backupNote->setText(server ? kServerNote : kFileNote);
    // A long path may not fit the two lines: the whole of it is in the tip.
    m_databaseInUse->setText(databaseInUseText(m_page.state.DatabasePath));
    m_databaseInUse->setToolTip(m_databaseInUse->text());
}

void DataPage::refreshOverview()
{
    // Runs before the read, so the backup group is right even when the read fails.
    showServerMode();
    Session session(m_page);
    const Result<DataOverview::Overview> read = DataOverview::read(session.db());
    session.end();
    if (reportReadFailure(m_page, read.outcome))
        return;
    const DataOverview::Overview &o = read.value;

    std::vector<QStringList> rows;
    // A copy of the gender lines with the total appended as a fourth line captioned 合计.
    QList<DataOverview::Beds> lines = o.byGender;
    DataOverview::Beds total = o.total;
    total.gender = QStringLiteral("合计");
    lines << total;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const DataOverview::Beds &b = lines[k];
        // Index 3 is that total line, keeping its caption; the gender lines go through
        // genderCaption.
        rows.push_back({k == 3 ? b.gender : genderCaption(b.gender), QString::number(b.rooms), QString::number(b.beds),
                        QString::number(b.occupied), QString::number(b.free), QString::number(b.emptyRooms),
                        QString::number(b.fullRooms), QString::number(b.overfullRooms)});
    }
    m_overview->setRows(std::move(rows));
    for (int k = 0; k < 3; ++k) {
        const DataOverview::Beds &b = o.byGender[k];
        QProgressBar *bar = m_bars[k];
        // A gender with no beds gets an empty bar reading 没有床位, with no division by its bed count.
        if (b.beds <= 0) {
            bar->setRange(0, 1);
            bar->setValue(0);
            bar->setFormat(QStringLiteral("没有床位"));
            continue;
        }
        // A bar counts in int; the share is what it shows, so large numbers are scaled to it.
        bar->setRange(0, 1000);
        // With 60 of 240 beds taken the bar's value is 60*1000/240 = 250 of 1000 and its text "25%
        // 已住 60 / 240 床".
        bar->setValue(int(b.taken() * 1000 / b.beds));
        bar->setFormat(QStringLiteral("%1%  已住 %2 / %3 床").arg(b.taken() * 100 / b.beds).arg(b.taken()).arg(b.beds));
    }
    std::vector<QStringList> departments;
    for (const DataOverview::Department &d : o.departments)
        departments.push_back({d.name.isEmpty() ? QStringLiteral("(未填院系)") : d.name, QString::number(d.residents)});
    m_departments->setRows(std::move(departments));
    // The free beds are split in byGender's order: male, female, not set.
    m_residents->setText(read.ok() ? QStringLiteral("住宿学生共 %1 人;空床位共 %2 个(男 %3,女 %4,未设性别 %5)。")
                                         .arg(o.residents)
                                         .arg(o.total.free)
                                         .arg(o.byGender[0].free)
                                         .arg(o.byGender[1].free)
                                         .arg(o.byGender[2].free)
                                   : QStringLiteral("无法读取数据库。"));
}

void DataPage::checkCounts()
{
    // Only reads the comparison; nothing is written.
    Session session(m_page);
    const Result<DataOverview::CountCheck> c = DataOverview::check(session.db());
    session.end();
    if (reportReadFailure(m_page, c.outcome))
        return;
    showCheck(c.value);
}

void DataPage::showCheck(const DataOverview::CountCheck &c)
{
    std::vector<QStringList> rows;
    // Two kinds of row: rooms whose stored count differs, with stored and actual numbers, and
    // residents whose room number names no room, with student number and name. correctCounts tells
    // them apart by the first column's text.
    for (const DataOverview::WrongCount &w : c.rooms)
        rows.push_back({QStringLiteral("已住人数不符"), w.roomNo, QString::number(w.stored), QString::number(w.actual)});
    for (const DataOverview::Homeless &h : c.residents)
        rows.push_back({QStringLiteral("宿舍不存在"), h.roomNo, QString(), QString(), h.studentNo, h.name});
    m_check->setRows(std::move(rows));
    // Only wrong counts can be corrected; rooms without error and residents without a room alone
    // leave the button off.
    m_correct->setEnabled(!c.rooms.isEmpty());
    if (c.rooms.isEmpty() && c.residents.isEmpty())
        m_checkResult->setText(QStringLiteral("已住人数全部正确。"));
    else
        m_checkResult->setText(QStringLiteral("%1 间宿舍不符,%2 名学生无宿舍。").arg(c.rooms.size()).arg(c.residents.size()));
}

void DataPage::correctCounts()
{
    // The rooms are taken from the list as shown, so only rooms the user saw listed are changed.
    QStringList rooms;
    for (int r = 0; r < m_check->rowCount(); ++r) {
        if (m_check->cell(r, 0) == QStringLiteral("已住人数不符"))
            rooms << m_check->cell(r, 1);
    }
    // Nothing to ask when the list holds no wrong count, e.g. before any check.
    if (rooms.isEmpty())
        return;
    if (!m_page.confirm(QStringLiteral("将把列出的 %1 间宿舍的已住人数改为实际住宿的学生人数。确定更正吗?").arg(rooms.size()),
                        QStringLiteral("核对已住人数")))
        return;
    Session session(m_page);
    const Result<DataOverview::CountCheck> corrected = DataOverview::correct(session.db(), rooms);
    session.end();
    // The check comes with the correction, read under the same lock; after a failure the rooms
    // are checked again as they are.
    if (corrected.ok()) {
        showCheck(corrected.value);
    } else {
        m_page.say(writeFailureText(corrected.outcome, QStringLiteral("已住人数未作更正")));
        checkCounts();
    }
    // The overview is read again whether the correction succeeded or not.
    refreshOverview();
}

void DataPage::importFile(Import::Kind kind)
{
    const bool residents = kind == Import::Kind::Residents;
    // The dialog opens in the database's folder.
    const QString path = FileDialogs::choose(
        this, {FileDialogs::Purpose::Open, residents ? QStringLiteral("导入学生") : QStringLiteral("导入房间"),
               QFileInfo(m_page.state.DatabasePath).absolutePath(), QStringLiteral("表格文件 (*.xlsx *.csv)")});
    if (path.isEmpty())
        return;
    Import::Rows rows;
    Result<Import::Existing> existing;
    {
        WaitCursor wait;
        // The file is read under a wait cursor before any session is opened.
        rows = Import::readFile(path, kind, Csv::Encoding(m_encoding->currentData().toInt()));
    }
    // A non-empty cause means the file could not be read as rows of this kind; its text is shown
    // as given.
    if (!rows.cause.isEmpty()) {
        m_page.say(rows.cause);
        return;
    }
    if (rows.rows.isEmpty()) {
        m_page.say(QStringLiteral("文件中没有数据行。"));
        return;
    }
    {
        // The block ends the session right after reading the stored rows handed to the preview.
        Session session(m_page);
        existing = Import::readExisting(session.db(), kind);
    }
    if (reportReadFailure(m_page, existing.outcome))
        return;
    // A failed read that reportReadFailure let through is still stopped here, worded by its cause.
    if (!existing.ok()) {
        m_page.say(writeFailureText(existing.outcome, QStringLiteral("未导入任何数据")));
        return;
    }
    // One preview at a time: an earlier one is deleted once control returns to the event loop.
    if (m_preview)
        m_preview->deleteLater();
    m_preview = new ImportPreview(kind, std::move(rows), std::move(existing.value), this);
    // Window-modal but shown without exec, so this returns at once; storing starts from
    // importRequested, and a rejected preview deletes itself.
    m_preview->setWindowModality(Qt::WindowModal);
    connect(m_preview, &ImportPreview::importRequested, this, [this] { storeImport(); });
    connect(m_preview, &QDialog::rejected, m_preview, &QObject::deleteLater);
    m_preview->show();
}

void DataPage::storeImport()
{
    // The preview may already have been deleted; QPointer-like tracking of m_preview is relied on
    // to make this null then.
    ImportPreview *preview = m_preview;
    if (!preview)
        return;
    const Import::Kind kind = preview->kind();
    const bool residents = kind == Import::Kind::Residents;
    // All the preview's choices are copied out before it is scheduled for deletion.
    const QList<Import::Checked> rows = preview->checked();
    const bool allowOverride = preview->overrideAllowed();
    const QList<Import::Unlisted> addToList = preview->addToDepartmentList();
    preview->deleteLater();

    // Range 0..1 until the first callback sets the real total; with autoReset and autoClose off
    // the dialog stays as it is at the maximum, leaving wasCanceled readable until close below.
    QProgressDialog progress(QStringLiteral("正在导入..."), QStringLiteral("取消"), 0, 1, this);
    progress.setObjectName(QStringLiteral("进度框_导入"));
    progress.setWindowTitle(residents ? QStringLiteral("导入学生") : QStringLiteral("导入房间"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    Session session(m_page);
    const Import::Report report =
        Import::store(session.db(), kind, rows, allowOverride, QDateTime::currentDateTime(), [&progress](int done, int total) {
            // qMax keeps the maximum at least 1, so a total of 0 does not leave an empty range.
            progress.setMaximum(qMax(total, 1));
            progress.setValue(done);
            // Lets the bar and its cancel button work before the dialog shows up; the user's
            // clicks elsewhere wait until the import ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // A false return is the cancel request handed to Import::store.
            return !progress.wasCanceled();
        }, addToList);
    session.end();
    progress.close();
    // Names the key column in the duplicate message: 学号 for students, 宿舍号 for rooms.
    const QString what = residents ? QStringLiteral("学号") : QStringLiteral("宿舍号");
    if (report.cancelled) {
        m_page.say(QStringLiteral("导入已取消,未导入任何数据。"));
    } else if (report.outcome.ok) {
        // The rows not stored are counted too: those already stored as they are, and those with
        // a problem.
        qsizetype skipped = 0, withProblems = 0;
        for (const Import::Checked &c : rows) {
            // alreadyStored is tested first, so a stored row also marked not importable counts
            // only as skipped.
            if (c.alreadyStored)
                ++skipped;
            else if (!c.importable)
                ++withProblems;
        }
        QString done = residents ? QStringLiteral("导入成功,共导入 %1 名学生。").arg(report.stored)
                                 : QStringLiteral("导入成功,共导入 %1 间宿舍。").arg(report.stored);
        // E.g. 3 students without a room add "3 名学生没有宿舍号,已列入待分配名单。".
        if (report.waiting > 0)
            done += QStringLiteral("%1 名学生没有宿舍号,已列入待分配名单。").arg(report.waiting);
        if (skipped > 0)
            done += QStringLiteral("已登记的 %1 名跳过。").arg(skipped);
        if (withProblems > 0)
            done += QStringLiteral("有问题的 %1 行未导入。").arg(withProblems);
        if (!addToList.isEmpty())
            done += QStringLiteral("所列院系和专业已加入院系列表。");
        m_page.say(done);
        // Students left waiting: the window that places them comes next.
        if (report.waiting > 0)
            openAllocation(m_page.state.DatabasePath, window());
    } else if (report.outcome.cause == Cause::DuplicateKey && report.failedLine > 0) {
        // failedLine and failedKey name the row that was already stored; nothing from the file was
        // kept.
        m_page.say(QStringLiteral("第%1行(%2 %3)已被登记,未导入任何数据。可能是其他用户刚刚登记了它,请重新导入。")
                       .arg(report.failedLine)
                       .arg(what, report.failedKey));
    } else if (report.roomChanged == Import::Report::RoomChange::Full) {
        m_page.say(QStringLiteral("宿舍 %1 在预览后已住满,未导入任何数据。请重新导入。").arg(report.failedKey));
    } else if (report.roomChanged == Import::Report::RoomChange::OtherGender) {
        m_page.say(QStringLiteral("宿舍 %1 的入住性别在预览后已改变,未导入任何数据。请重新导入。").arg(report.failedKey));
    } else if (report.outcome.cause == Cause::NoSuchRow) {
        m_page.say(QStringLiteral("宿舍 %1 已被删除,未导入任何数据。请重新导入。").arg(report.failedKey));
    } else {
        m_page.say(writeFailureText(report.outcome, QStringLiteral("未导入任何数据")));
    }
    // The overview is read again after every outcome, cancel included.
    refreshOverview();
}

// Words the step a backup or restore stopped at; None gives the empty text, and Source names the
// problem found in the chosen file.
QString DataPage::failureText(const Backup::Copy &copy, const QString &target) const
{
    switch (copy.failed) {
    case Backup::Step::None:
        return QString();
    case Backup::Step::Folder:
        return QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(copy.path));
    case Backup::Step::Copy:
        // Only at the copy step does a busy database get its own sentence; any other copy failure
        // names the target.
        return copy.outcome.cause == Cause::Busy ? QStringLiteral("数据库正被其他用户写入,请稍后再试")
                                                 : QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target));
    case Backup::Step::Place:
        return QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target));
    case Backup::Step::Source:
        return QStringLiteral("所选文件不能用于恢复:%1。数据库未作任何修改。").arg(fileProblemText(copy.problem));
    case Backup::Step::SameFile:
        return QStringLiteral("所选文件就是正在使用的数据库文件。");
    case Backup::Step::KeepCurrent:
        return QStringLiteral("无法保留当前数据库文件的副本,未恢复。");
    case Backup::Step::Restore:
        return writeFailureText(copy.outcome, QStringLiteral("未恢复"));
    }
    // Reached only for a step value outside the listed ones.
    return QString();
}

void DataPage::backUp()
{
    const QFileInfo database(m_page.state.DatabasePath);
    // Proposes a name from Backup::fileNameFor for the current time, in the database's folder.
    const QString target = FileDialogs::choose(
        this, {FileDialogs::Purpose::Save, QStringLiteral("备份数据库"),
               database.absoluteDir().filePath(Backup::fileNameFor(QDateTime::currentDateTime())),
               QStringLiteral("数据库文件 (*.mdb)")});
    if (target.isEmpty())
        return;
    Session session(m_page);
    // A database that cannot be opened is reported before any copy is tried.
    if (!session.opened()) {
        session.end();
        m_page.say(QStringLiteral("无法打开数据库文件,未备份。"));
        return;
    }
    const Backup::Copy copy = Backup::backupTo(session.db(), target);
    session.end();
    // Success shows copy.path, the path the backup reports.
    m_page.say(copy.ok() ? QStringLiteral("备份完成:%1").arg(QDir::toNativeSeparators(copy.path))
                         : QStringLiteral("备份失败:%1。").arg(failureText(copy, target)));
}

void DataPage::restore()
{
    // The restore is refused while the confirmation window holds an unfinished check-in.
    if (m_checkInOpen && m_checkInOpen()) {
        m_page.say(QStringLiteral("确认窗口中还有一个入住登记未完成,请先确认或取消它,再恢复数据库。"));
        return;
    }
    const QString chosen = FileDialogs::choose(
        this, {FileDialogs::Purpose::Open, QStringLiteral("恢复数据库"), Backup::folderFor(m_page.state.DatabasePath),
               QStringLiteral("数据库文件 (*.mdb);;所有文件 (*)")});
    if (chosen.isEmpty())
        return;
    FileForm::Contents contents;
    {
        WaitCursor wait;
        // The chosen file is inspected before the question, so an unusable file is refused with
        // the database untouched.
        contents = Backup::inspectSource(chosen);
    }
    if (!contents.problem.none()) {
        // A Copy marked as failed at Source lets failureText word the file's problem.
        Backup::Copy checked;
        checked.failed = Backup::Step::Source;
        checked.problem = contents.problem;
        m_page.say(failureText(checked, chosen));
        return;
    }
    QStringList leftOut;
    // Tables and columns the file has beyond this program's are named in the question as not
    // restored, e.g. "表 X、列 Y".
    for (const QString &table : contents.extraTables)
        leftOut << QStringLiteral("表 %1").arg(table);
    for (const QString &column : contents.extraColumns)
        leftOut << QStringLiteral("列 %1").arg(column);
    const QString extras = leftOut.isEmpty() ? QString()
                                             : QStringLiteral("所选文件中的%1不属于本程序的数据,不会恢复。").arg(leftOut.join(QStringLiteral("、")));
    // The same time names the replaced copy in the question and is passed to the restore.
    const QDateTime now = QDateTime::currentDateTime();
    if (!Messages::askSafely(&m_page.window,
                             QStringLiteral("恢复后,数据库中的全部数据将换成所选文件 %1 中的数据;当前的数据库文件另存为 %2。"
                                            "账号和操作日志保留当前的,不从所选文件中取。%3确定恢复吗?")
                                 .arg(QFileInfo(chosen).fileName(), Backup::replacedCopyNameFor(now), extras),
                             QStringLiteral("恢复数据库")))
        return;
    Backup::Copy restored;
    {
        WaitCursor wait;
        restored = Backup::restore(m_page.database, m_page.state.DatabasePath, chosen, now);
        // The page's shared connection is closed after the restore, still under the wait cursor.
        m_page.database.close();
    }
    if (!restored.ok()) {
        m_page.say(failureText(restored, chosen));
    } else {
        // Every list on screen or kept shows the restored data, not the data replaced.
        ListRefresh::dataChanged();
        QString done = QStringLiteral("恢复完成。");
        // The restore corrected these rooms' stored counts to the residents counted in the chosen
        // file.
        if (restored.correctedRooms > 0)
            done += QStringLiteral("所选文件中有 %1 间宿舍的已住人数与住宿学生数不符,已按实际人数更正。").arg(restored.correctedRooms);
        // An empty path means no copy of the replaced file is named.
        if (!restored.path.isEmpty())
            done += QStringLiteral("原来的数据库文件已另存为 %1。").arg(QDir::toNativeSeparators(restored.path));
        m_page.say(done);
    }
    // The overview is read again whether the restore succeeded or not.
    refreshOverview();
}

void DataPage::backupForTheDay()
{
    Backup::Copy copy;
    {
        WaitCursor wait;
        // Backup::daily with the current time; a failure is told but the program carries on.
        copy = Backup::daily(m_page.state.DatabasePath, QDateTime::currentDateTime());
    }
    if (!copy.ok())
        m_page.say(QStringLiteral("今天的自动备份未能完成:%1。程序照常使用;可在“数据管理”页用“备份数据库...”手动备份。")
                       .arg(failureText(copy, Backup::folderFor(m_page.state.DatabasePath))));
}
