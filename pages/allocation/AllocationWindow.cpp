/*
 * Builds the window that allocates waiting students to rooms and keeps the working plan between
 * steps. load() reads Allocation::Data into m_data and resets the plan. fillRoomList() shows rooms
 * matching the filters, and chosenInput() turns the ticked ones into an Allocation::Input.
 * generate() runs Allocation::plan on that input, and moveStudent() edits the result by hand; both
 * redraw through showPlan(). confirm() stores the placements as a batch, undoLast() takes the
 * latest batch back, and both reload afterwards. Plan indices always refer to m_planInput:
 * m_assignment holds a room index per student (-1 when unplaced) and m_fixed marks students placed
 * by hand.
 */
#include "pages/allocation/AllocationWindow.h"

#include "data/Database.h"
#include "lists/ListActions.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/Session.h"
#include "widgets/WindowConnection.h"
#include "widgets/WindowPlace.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("新生分配");

// A room number against the filter: a beginning ("3"), or a pattern with * and ? ("3*01").
bool matches(const QString &roomNo, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    // The wildcard pattern must fit the whole number: "3*01" matches 3101 and 3201 but not 3012.
    // Without * or ?, the filter is a prefix, so "3" matches 301 and 3201.
    if (filter.contains(u'*') || filter.contains(u'?'))
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter)).match(roomNo).hasMatch();
    return roomNo.startsWith(filter);
}

int freeBedsOf(const Allocation::Room &r)
{
    // The larger of the recorded occupancy and the listed residents counts as taken, and the
    // result never drops below 0. Capacity 4, occupancy 2, 3 residents gives 1; occupancy 5 gives
    // 0.
    return std::max(0, r.capacity - std::max(r.occupancy, int(r.residents.size())));
}

} // namespace

AllocationWindow::AllocationWindow(const QString &databasePath)
    : QWidget(nullptr)
    , m_databasePath(databasePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口_新生分配"));
    setWindowTitle(kTitle);
    resize(900, 620);
    // Every session in this window opens on this connection, and the destructor closes it.
    m_database = ownConnection(this);

    m_waiting = named<QLabel>(this, "标签_分配_待分配");
    m_waiting->setWordWrap(true);
    auto *filterLabel = named<QLabel>(this, "标签_分配_宿舍号", QStringLiteral("宿舍号:"));
    m_filter = named<QLineEdit>(this, "编辑框_分配_宿舍号");
    m_filter->setPlaceholderText(QStringLiteral("开头或 3*01 这样的样式"));
    filterLabel->setBuddy(m_filter);
    m_gender = named<QComboBox>(this, "组合框_分配_性别");
    m_gender->addItems({QStringLiteral("全部"), QStringLiteral("男"), QStringLiteral("女")});
    m_rooms = named<QListWidget>(this, "列表框_分配_宿舍");
    auto *reserveLabel = named<QLabel>(this, "标签_分配_预留院系", QStringLiteral("所选宿舍预留给院系:"));
    m_reservedDepartment = named<QLineEdit>(this, "编辑框_分配_预留院系");
    reserveLabel->setBuddy(m_reservedDepartment);
    m_reservedGrade = named<QLineEdit>(this, "编辑框_分配_预留年级");
    m_reservedGrade->setPlaceholderText(QStringLiteral("年级(可空)"));
    auto *reserve = named<QPushButton>(this, "按钮_分配_预留", QStringLiteral("预留"));
    auto *lock = named<QPushButton>(this, "按钮_分配_锁定", QStringLiteral("锁定"));
    auto *release = named<QPushButton>(this, "按钮_分配_解除", QStringLiteral("解除预留/锁定"));
    m_generate = named<QPushButton>(this, "按钮_分配_生成方案", QStringLiteral("生成方案"));
    m_cancel = named<QPushButton>(this, "按钮_分配_取消", QStringLiteral("取消"));
    m_cancel->setEnabled(false);
    m_progress = named<QProgressBar>(this, "进度条_分配");
    // The range is 0..1000, matching the progress values that the plan callback in generate()
    // reports.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);

    m_preview = named<ReportListView>(this, "超级列表框_分配方案");
    m_preview->setColumns({
        {QStringLiteral("学号"), 90, 0},
        {QStringLiteral("姓名"), 70, 0},
        {QStringLiteral("性别"), 40, 0},
        {QStringLiteral("院系"), 100, 0},
        {QStringLiteral("专业"), 90, 0},
        {QStringLiteral("班级"), 90, 0},
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("理由"), 150, 0},
    });
    ListActions::attach(m_preview, QStringLiteral("分配方案"));
    m_perRoom = named<ReportListView>(this, "超级列表框_分配宿舍");
    m_perRoom->setColumns({
        {QStringLiteral("宿舍号"), 60, 0},
        {QStringLiteral("可住人数"), 60, 1},
        {QStringLiteral("原有人数"), 60, 1},
        {QStringLiteral("新生人数"), 60, 1},
        {QStringLiteral("新生名单"), 240, 0},
    });
    ListActions::attach(m_perRoom, QStringLiteral("分配宿舍"));
    m_problems = named<ReportListView>(this, "超级列表框_分配问题");
    m_problems->setColumns({{QStringLiteral("问题"), 400, 0}});
    ListActions::attach(m_problems, QStringLiteral("分配问题"));
    m_summary = named<QLabel>(this, "标签_分配_汇总");
    m_summary->setWordWrap(true);
    auto *targetLabel = named<QLabel>(this, "标签_分配_目标宿舍", QStringLiteral("调整到宿舍:"));
    m_target = named<QLineEdit>(this, "编辑框_分配_目标宿舍");
    targetLabel->setBuddy(m_target);
    m_move = named<QPushButton>(this, "按钮_分配_调整", QStringLiteral("调整"));
    m_confirm = named<QPushButton>(this, "按钮_分配_确认", QStringLiteral("确认分配"));
    m_undo = named<QPushButton>(this, "按钮_分配_撤销", QStringLiteral("撤销本次分配"));

    auto *left = new QGridLayout;
    left->addWidget(m_waiting, 0, 0, 1, 3);
    left->addWidget(filterLabel, 1, 0);
    left->addWidget(m_filter, 1, 1);
    left->addWidget(m_gender, 1, 2);
    left->addWidget(m_rooms, 2, 0, 1, 3);
    left->addWidget(reserveLabel, 3, 0);
    left->addWidget(m_reservedDepartment, 3, 1);
    left->addWidget(m_reservedGrade, 3, 2);
    auto *reserving = new QHBoxLayout;
    reserving->addWidget(reserve);
    reserving->addWidget(lock);
    reserving->addWidget(release);
    left->addLayout(reserving, 4, 0, 1, 3);
    left->addWidget(m_generate, 5, 0);
    left->addWidget(m_cancel, 5, 1);
    left->addWidget(m_progress, 6, 0, 1, 3);
    left->setRowStretch(2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview, 3);
    right->addWidget(m_perRoom, 2);
    right->addWidget(m_problems, 1);
    right->addWidget(m_summary);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(targetLabel);
    bottom->addWidget(m_target);
    bottom->addWidget(m_move);
    bottom->addStretch(1);
    bottom->addWidget(m_confirm);
    bottom->addWidget(m_undo);
    right->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);

    // Each change rebuilds the list, so ticks return to their defaults of ticked unless locked.
    connect(m_filter, &QLineEdit::textChanged, this, [this] { fillRoomList(); });
    connect(m_gender, &QComboBox::currentIndexChanged, this, [this] { fillRoomList(); });
    // reserveRoom(locked, free) is called three ways: a reservation that needs a department, a
    // lock, and a release of either.
    connect(reserve, &QPushButton::clicked, this, [this] { reserveRoom(false, false); });
    connect(lock, &QPushButton::clicked, this, [this] { reserveRoom(true, false); });
    connect(release, &QPushButton::clicked, this, [this] { reserveRoom(false, true); });
    connect(m_generate, &QPushButton::clicked, this, &AllocationWindow::generate);
    // Only sets the flag; the plan callback sees it, and the click itself is delivered through
    // processEvents in that callback.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    connect(m_move, &QPushButton::clicked, this, &AllocationWindow::moveStudent);
    connect(m_confirm, &QPushButton::clicked, this, &AllocationWindow::confirm);
    connect(m_undo, &QPushButton::clicked, this, &AllocationWindow::undoLast);
}

AllocationWindow::~AllocationWindow()
{
    m_database->close();
}

bool AllocationWindow::load()
{
    Session session(*m_database, m_databasePath);
    Result<Allocation::Data> read = Allocation::read(session.db());
    session.end();
    // On a failed read the message is shown and every earlier field stays as it was.
    if (!read.ok()) {
        Messages::show(this, readFailureText(read.outcome, m_databasePath), kTitle);
        return false;
    }
    m_data = std::move(read.value);
    // Only "男" and "女" are counted, so a student with any other gender value falls into neither
    // figure.
    int male = 0, female = 0;
    for (const Allocation::Student &s : m_data.input.students) {
        male += s.gender == u"男" ? 1 : 0;
        female += s.gender == u"女" ? 1 : 0;
    }
    const Allocation::FreeBeds beds = Allocation::freeBeds(m_data.input);
    m_waiting->setText(QStringLiteral("待分配学生 %1 人(男 %2,女 %3);空床位: 男生 %4,女生 %5,未设性别 %6")
                           .arg(m_data.input.students.size())
                           .arg(male)
                           .arg(female)
                           .arg(beds.male)
                           .arg(beds.female)
                           .arg(beds.either));
    // The old plan's indices point into the old input, so the plan and hand placements are dropped
    // together.
    m_plan = {};
    m_planInput = {};
    m_assignment.clear();
    m_fixed.clear();
    fillRoomList();
    showPlan();
    return true;
}

void AllocationWindow::fillRoomList()
{
    m_rooms->clear();
    const QString filter = m_filter->text().trimmed();
    const QString gender = m_gender->currentIndex() == 0 ? QString() : m_gender->currentText();
    for (const Allocation::Room &r : m_data.input.rooms) {
        // Full rooms are hidden unless locked, so a locked room can still be chosen to be freed.
        if ((freeBedsOf(r) <= 0 && !r.locked) || !matches(r.roomNo, filter))
            continue;
        // A room without a gender is shown under every gender choice.
        if (!gender.isEmpty() && !r.gender.isEmpty() && r.gender != gender)
            continue;
        QString text = QStringLiteral("%1(%2,空%3)").arg(r.roomNo, r.gender.isEmpty() ? QStringLiteral("未设性别") : r.gender).arg(freeBedsOf(r));
        if (!r.reservedDepartment.isEmpty())
            text += QStringLiteral(" 预留:") + r.reservedDepartment + (r.reservedGrade.isEmpty() ? QString() : u' ' + r.reservedGrade);
        if (r.locked)
            text += QStringLiteral(" 已锁定");
        auto *item = new QListWidgetItem(text, m_rooms);
        // The bare room number is stored apart from the display text, which carries extras;
        // chosenInput() and reserveRoom() read it back.
        item->setData(Qt::UserRole, r.roomNo);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A locked room is listed to be freed again, never ticked for a run.
        item->setCheckState(r.locked ? Qt::Unchecked : Qt::Checked);
    }
}

Allocation::Input AllocationWindow::chosenInput(std::vector<int> &roomIndex) const
{
    QSet<QString> ticked;
    for (int k = 0; k < m_rooms->count(); ++k) {
        if (m_rooms->item(k)->checkState() == Qt::Checked)
            ticked.insert(m_rooms->item(k)->data(Qt::UserRole).toString());
    }
    Allocation::Input in;
    in.students = m_data.input.students;
    in.departments = m_data.input.departments;
    roomIndex.clear();
    // Rooms keep m_data's order; a locked room is left out even if it were ticked.
    for (const Allocation::Room &r : m_data.input.rooms) {
        if (ticked.contains(r.roomNo) && !r.locked)
            in.rooms.push_back(r);
    }
    return in;
}

void AllocationWindow::reserveRoom(bool locked, bool free)
{
    QListWidgetItem *item = m_rooms->currentItem();
    if (!item) {
        Messages::show(this, QStringLiteral("请先在宿舍列表中选择宿舍"), kTitle);
        return;
    }
    const QString roomNo = item->data(Qt::UserRole).toString();
    // Only a plain reservation carries a department; lock and release send an empty one. The grade
    // is passed as typed in every case.
    const QString department = free || locked ? QString() : m_reservedDepartment->text().trimmed();
    if (!free && !locked && department.isEmpty()) {
        Messages::show(this, QStringLiteral("请输入预留的院系"), kTitle);
        return;
    }
    Session session(*m_database, m_databasePath);
    const Outcome done = Allocation::reserve(session.db(), roomNo, department, m_reservedGrade->text().trimmed(), locked);
    session.end();
    if (!done.ok) {
        Messages::show(this, writeFailureMessage(done, m_databasePath, QString(), QStringLiteral("设置失败,数据未作任何修改。")), kTitle);
        return;
    }
    // Reloading picks up the change, and it also drops any plan in progress.
    load();
}

void AllocationWindow::generate()
{
    // Guards against a second run started from an event delivered by processEvents during a plan.
    if (m_running)
        return;
    if (m_data.input.students.empty()) {
        Messages::show(this, QStringLiteral("没有待分配的学生"), kTitle);
        return;
    }
    std::vector<int> unused;
    Allocation::Input in = chosenInput(unused);
    // The placements the user made in the last plan stay, where their room is still chosen.
    std::vector<std::pair<int, int>> fixed;
    // Student indices are the same in both inputs, since students are copied whole from m_data;
    // room indices are looked up again by number. For example, a student fixed in room 302 at old
    // index 5, now at index 2 of in, becomes {s, 2}; if 302 is no longer ticked, the placement is
    // dropped.
    for (size_t s = 0; s < m_fixed.size() && s < m_assignment.size(); ++s) {
        if (!m_fixed[s] || m_assignment[s] < 0)
            continue;
        const QString roomNo = m_planInput.rooms[size_t(m_assignment[s])].roomNo;
        for (size_t r = 0; r < in.rooms.size(); ++r) {
            if (in.rooms[r].roomNo == roomNo)
                fixed.push_back({int(s), int(r)});
        }
    }
    // No free bed for a gender that waits: said before the run, with the counts.
    const Allocation::FreeBeds beds = Allocation::freeBeds(in);
    // Only a warning: the run still goes ahead. Beds without a gender count for both genders, so
    // 10 waiting 女 with no 女 or ungendered beds are reported.
    QStringList lacking;
    for (const QString &g : {QStringLiteral("男"), QStringLiteral("女")}) {
        int waiting = 0;
        for (const Allocation::Student &s : in.students)
            waiting += s.gender == g ? 1 : 0;
        const int free = (g == u"男" ? beds.male : beds.female) + beds.either;
        if (waiting > 0 && free == 0)
            lacking << QStringLiteral("待分配%1生 %2 人,所选宿舍中没有空余的%1生床位").arg(g).arg(waiting);
    }
    if (!lacking.isEmpty())
        Messages::show(this, lacking.join(QStringLiteral(";")) + QStringLiteral("。"), kTitle);

    m_running = true;
    m_cancelled = false;
    m_generate->setEnabled(false);
    m_confirm->setEnabled(false);
    m_cancel->setEnabled(true);
    m_progress->setValue(0);
    QElapsedTimer shown;
    shown.start();
    // Progress is redrawn at most every 50 ms, plus once at 1000, so processEvents stays cheap.
    // Returning false after a cancel tells plan to stop.
    Allocation::Plan plan = Allocation::plan(in, fixed, [this, &shown](int done) {
        if (shown.elapsed() >= 50 || done >= 1000) {
            shown.restart();
            m_progress->setValue(done);
            QApplication::processEvents();
        }
        return !m_cancelled;
    });
    m_running = false;
    m_generate->setEnabled(true);
    m_confirm->setEnabled(true);
    m_cancel->setEnabled(false);
    // A cancelled run keeps the previous plan and input, and only the summary changes.
    if (m_cancelled) {
        m_progress->setValue(0);
        m_summary->setText(QStringLiteral("已取消,方案未生成。"));
        return;
    }
    // The input is kept alongside the plan because every index in the plan refers to it.
    m_planInput = std::move(in);
    m_plan = std::move(plan);
    m_assignment.assign(m_planInput.students.size(), -1);
    for (const Allocation::Placement &p : m_plan.placed)
        m_assignment[size_t(p.student)] = p.room;
    // Only students whose fixed room survived into this input stay marked as placed by hand.
    std::vector<bool> keep(m_planInput.students.size(), false);
    for (const auto &[s, r] : fixed)
        keep[size_t(s)] = true;
    m_fixed = keep;
    showPlan();
}

void AllocationWindow::showPlan()
{
    const Allocation::Input &in = m_planInput;
    std::vector<QStringList> rows;
    std::vector<bool> marked;
    QStringList problems;
    for (const Allocation::Problem &p : m_plan.problems)
        problems << allocationProblemText(p);
    for (const Allocation::Placement &p : m_plan.placed) {
        const Allocation::Student &s = in.students[size_t(p.student)];
        QString why = placedText(p.why, p.classmates);
        // A student placed by hand shows "手动调整" instead of the plan's reason.
        if (size_t(p.student) < m_fixed.size() && m_fixed[size_t(p.student)])
            why = QStringLiteral("手动调整");
        rows.push_back({s.studentNo, s.name, s.gender, s.department, s.major, s.gradeClass, in.rooms[size_t(p.room)].roomNo, why});
        marked.push_back(false);
    }
    for (const Allocation::Unplaced &u : m_plan.unplaced) {
        const Allocation::Student &s = in.students[size_t(u.student)];
        // Unplaced students get an empty room and are flagged in the list's mark vector.
        rows.push_back({s.studentNo, s.name, s.gender, s.department, s.major, s.gradeClass, QString(), unplacedText(u.why, s.gender)});
        marked.push_back(true);
    }
    m_preview->setRows(std::move(rows), std::move(marked));

    // Room by room, and the summary.
    QMap<QString, QStringList> names;
    QMap<QString, int> roomAt;
    QHash<QString, QSet<int>> roomsOfClass;
    QHash<QString, int> sizeOfClass;
    // The largest capacity among the plan's rooms is the fewest beds a class is judged to need per
    // room.
    int largest = 0;
    for (size_t r = 0; r < in.rooms.size(); ++r)
        largest = std::max(largest, in.rooms[r].capacity);
    for (const Allocation::Placement &p : m_plan.placed) {
        const Allocation::Student &s = in.students[size_t(p.student)];
        const QString roomNo = in.rooms[size_t(p.room)].roomNo;
        names[roomNo] << s.name + u'(' + s.studentNo + u')';
        roomAt.insert(roomNo, p.room);
        // A class is its department, major and grade-class joined with spaces; the key is trimmed
        // when shown.
        const QString cls = s.department + u' ' + s.major + u' ' + s.gradeClass;
        roomsOfClass[cls].insert(p.room);
        ++sizeOfClass[cls];
    }
    std::vector<QStringList> roomRows;
    // QMap iterates by room number, so the room rows come out sorted by that text.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const Allocation::Room &r = in.rooms[size_t(roomAt.value(it.key()))];
        roomRows.push_back({r.roomNo, QString::number(r.capacity), QString::number(r.occupancy), QString::number(it.value().size()),
                            it.value().join(QStringLiteral("、"))});
    }
    m_perRoom->setRows(std::move(roomRows));
    std::vector<QStringList> problemRows;
    for (const QString &p : problems)
        problemRows.push_back({p});
    m_problems->setRows(std::move(problemRows));
    if (m_plan.placed.empty() && m_plan.unplaced.empty()) {
        m_summary->setText(QString());
        return;
    }
    int fewest = 0;
    QStringList split;
    for (auto it = roomsOfClass.cbegin(); it != roomsOfClass.cend(); ++it) {
        // need is the class size divided by largest, rounded up: a class of 9 with largest 4 needs
        // 3 rooms. It counts as concentrated in 3 rooms but not in 4. If no room has a capacity,
        // need is 1.
        const int need = largest > 0 ? (sizeOfClass.value(it.key()) + largest - 1) / largest : 1;
        fewest += int(it.value().size()) <= need ? 1 : 0;
        if (it.value().size() > 1)
            split << QStringLiteral("%1(%2间)").arg(it.key().trimmed()).arg(it.value().size());
    }
    split.sort();
    QString text = QStringLiteral("已分配 %1 / %2 人,使用宿舍 %3 间,班级集中在最少宿舍中 %4 / %5 个。")
                       .arg(m_plan.placed.size())
                       .arg(in.students.size())
                       .arg(names.size())
                       .arg(fewest)
                       .arg(roomsOfClass.size());
    if (!split.isEmpty())
        text += QStringLiteral("拆分的班级: ") + split.join(QStringLiteral("、"));
    m_summary->setText(text);
}

void AllocationWindow::moveStudent()
{
    const int row = m_preview->currentIndex().isValid() ? m_preview->currentIndex().row() : -1;
    if (row < 0 || m_planInput.students.empty()) {
        Messages::show(this, QStringLiteral("请先在方案中选择学生"), kTitle);
        return;
    }
    // The student is found by the 学号 in column 0, not by row, since rows are not in plan order.
    const QString studentNo = m_preview->cell(row, 0);
    const QString roomNo = m_target->text().trimmed();
    int s = -1, r = -1;
    for (size_t k = 0; k < m_planInput.students.size(); ++k)
        s = m_planInput.students[k].studentNo == studentNo ? int(k) : s;
    for (size_t k = 0; k < m_planInput.rooms.size(); ++k)
        r = m_planInput.rooms[k].roomNo == roomNo ? int(k) : r;
    // A 学号 not in the plan input ends the move silently.
    if (s < 0)
        return;
    if (r < 0) {
        Messages::show(this, QStringLiteral("宿舍 %1 不在所选宿舍中").arg(roomNo), kTitle);
        return;
    }
    // A move that breaks a rule goes ahead only if the user answers Ok to the question naming that
    // rule.
    const Allocation::Broken broken = Allocation::check(m_planInput, m_assignment, s, r);
    if (broken != Allocation::Broken::None
        && Messages::ask(this, QStringLiteral("%1,确定把 %2 调整到宿舍 %3 吗?").arg(brokenRuleText(broken), studentNo, roomNo), kTitle)
               != Messages::Answer::Ok)
        return;
    m_assignment[size_t(s)] = r;
    m_fixed[size_t(s)] = true;
    // The plan shown again with the move: placed with their reasons as before, the moved one by hand.
    Allocation::Plan moved;
    moved.problems = m_plan.problems;
    for (size_t k = 0; k < m_assignment.size(); ++k) {
        if (m_assignment[k] < 0) {
            for (const Allocation::Unplaced &u : m_plan.unplaced) {
                if (u.student == int(k))
                    moved.unplaced.push_back(u);
            }
            continue;
        }
        Allocation::Placement p;
        p.student = int(k);
        p.room = m_assignment[k];
        for (const Allocation::Placement &old : m_plan.placed) {
            if (old.student == int(k) && old.room == p.room) {
                p.why = old.why;
                p.classmates = old.classmates;
            }
        }
        moved.placed.push_back(p);
    }
    // The cost is worked out again for the edited assignment.
    moved.cost = Allocation::cost(m_planInput, m_assignment);
    m_plan = std::move(moved);
    showPlan();
}

void AllocationWindow::confirm()
{
    if (m_plan.placed.empty()) {
        Messages::show(this, QStringLiteral("没有可确认的方案,请先生成方案"), kTitle);
        return;
    }
    if (Messages::ask(this, QStringLiteral("确定按方案为 %1 名学生分配宿舍吗?").arg(m_plan.placed.size()), kTitle) != Messages::Answer::Ok)
        return;
    // Placements are sent as 学号 and room number, not as plan indices.
    std::vector<std::pair<QString, QString>> placements;
    for (const Allocation::Placement &p : m_plan.placed)
        placements.push_back({m_planInput.students[size_t(p.student)].studentNo, m_planInput.rooms[size_t(p.room)].roomNo});
    Session session(*m_database, m_databasePath);
    const Result<Allocation::Stored> stored = Allocation::store(session.db(), placements, QDateTime::currentDateTime());
    session.end();
    if (!stored.ok()) {
        Messages::show(this, writeFailureMessage(stored.outcome, m_databasePath, QString(), QStringLiteral("分配失败,数据未作任何修改。")), kTitle);
        return;
    }
    QString text = QStringLiteral("分配完成(批次 %1),%2 名学生已入住。").arg(stored.value.batch).arg(stored.value.placed);
    // Students whose room was filled or changed by another user since loading stay waiting and are
    // named here.
    if (!stored.value.sentBack.isEmpty())
        text += QStringLiteral("以下学生的宿舍已被其他用户住满或改变,仍待分配: %1").arg(stored.value.sentBack.join(QStringLiteral("、")));
    Messages::show(this, text, kTitle);
    load();
}

void AllocationWindow::undoLast()
{
    Session session(*m_database, m_databasePath);
    const Result<Allocation::Batch> last = Allocation::lastBatch(session.db());
    session.end();
    if (!last.ok()) {
        Messages::show(this, readFailureText(last.outcome, m_databasePath), kTitle);
        return;
    }
    // Batch 0 means there is nothing to undo.
    if (last.value.batch == 0) {
        Messages::show(this, QStringLiteral("没有可撤销的分配"), kTitle);
        return;
    }
    QString question = QStringLiteral("确定撤销批次 %1(%2,%3 人)吗?学生将回到待分配名单。").arg(last.value.batch).arg(last.value.at).arg(last.value.placed);
    // When some students of the batch have already moved, the question says that only the rest
    // will be undone.
    if (!last.value.moved.isEmpty())
        question = QStringLiteral("批次 %1 中以下学生已迁出或调换宿舍,不会撤销: %2。\n确定撤销其余学生吗?")
                       .arg(last.value.batch)
                       .arg(last.value.moved.join(QStringLiteral("、")));
    if (!Messages::askSafely(this, question, kTitle))
        return;
    // A second session is opened for the undo after the question has been answered.
    Session undoing(*m_database, m_databasePath);
    const Result<int> undone = Allocation::undo(undoing.db(), last.value.batch);
    undoing.end();
    if (!undone.ok()) {
        Messages::show(this, writeFailureMessage(undone.outcome, m_databasePath, QString(), QStringLiteral("撤销失败,数据未作任何修改。")), kTitle);
        return;
    }
    Messages::show(this, QStringLiteral("已撤销批次 %1,%2 名学生回到待分配名单。").arg(last.value.batch).arg(undone.value), kTitle);
    load();
}

// Returns null and schedules the window's deletion when the first load fails, so no empty window
// is shown. Otherwise the window is placed relative to over and brought to the front.
AllocationWindow *openAllocation(const QString &databasePath, QWidget *over)
{
    auto *window = new AllocationWindow(databasePath);
    if (!window->load()) {
        window->deleteLater();
        return nullptr;
    }
    WindowPlace::open(window, over, window->size());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
