#include "pages/checkin/ConfirmWindow.h"

#include "core/DateTimeText.h"
#include "core/Residents.h"
#include "data/Database.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"
#include "widgets/PageContext.h"
#include "widgets/Session.h"
#include "ui_ConfirmWindow.h"

#include <QShortcut>
#include <QStringList>
#include <optional>

QString confirmationSummary(const PendingCheckIn &record)
{
    const QStringList lines{
        QStringLiteral("姓名: ") + record.Name,
        QStringLiteral("性别: ") + record.Gender,
        QStringLiteral("学号: ") + record.StudentNo,
        QStringLiteral("院系: ") + record.Department,
        QStringLiteral("专业: ") + record.Major,
        QStringLiteral("班级: ") + record.GradeClass,
        QStringLiteral("入住房号: ") + record.RoomNo,
        QStringLiteral("联系方式: ") + record.Contact,
        QStringLiteral("入住登记时间: ") + dateTimeText(record.CheckInTime),
    };
    return lines.join(QStringLiteral("\r\n"));
}

ConfirmWindow::ConfirmWindow(WindowState &state)
    : QWidget(nullptr)
    , m_ui(std::make_unique<Ui::ConfirmWindow>())
    , m_state(state)
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    move(50, 50);
    setWindowTitle(QStringLiteral("确认窗口"));

    m_database = new Database(this);
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    connect(m_ui->按钮1, &QPushButton::clicked, this, &ConfirmWindow::confirm);
    connect(m_ui->按钮2, &QPushButton::clicked, this, &ConfirmWindow::cancel);
    // Enter confirms and Esc cancels, wherever the focus is in the window.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, m_ui->按钮1, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_ui->按钮2, &QPushButton::click);
    showSummary();
}

// The connection is never left open between actions (see Session), so nothing is pending here.
ConfirmWindow::~ConfirmWindow() = default;

void ConfirmWindow::showSummary()
{
    m_ui->编辑框1->clear();
    m_ui->编辑框1->appendPlainText(confirmationSummary(m_state.pendingCheckIn));
}

void ConfirmWindow::confirm()
{
    if (m_finished)
        return;
    PendingCheckIn record = m_state.pendingCheckIn;
    record.Consent = {};
    const QString noSuchRoom = QStringLiteral("录入失败,宿舍号不存在");

    // The questions are read before the write transaction begins, and the file is closed while
    // a question waits for the person, so that nothing is held meanwhile. A refusal leaves the
    // window open: the form can be corrected and 登记入住 pressed again. When nothing needs
    // asking, the same opening of the file serves the write.
    std::optional<Session> session(std::in_place, *m_database, m_state.DatabasePath);
    const Result<Residents::CheckInQuestions> questions = Residents::questionsBeforeCheckIn(session->db(), record);
    if (questions.ok()) {
        const Residents::CheckInQuestions &q = questions.value;
        if (!q.roomExists || q.full || !q.otherGender.isEmpty())
            session.reset();
        if (!q.roomExists) {
            Messages::show(this, noSuchRoom);
            return;
        }
        if (q.full
            && !Messages::askYesNo(this, QStringLiteral("该宿舍已住满(已住%1人,可住%2人),仍要入住吗?").arg(q.occupancy).arg(q.capacity)))
            return;
        if (!q.otherGender.isEmpty()
            && !Messages::askYesNo(this, QStringLiteral("该宿舍为%1生宿舍,仍要入住吗?").arg(q.otherGender)))
            return;
        record.Consent = {q.full, !q.otherGender.isEmpty()};
    } else {
        // The write opens the file afresh: a failed read may have come from the opening itself.
        session.reset();
    }

    m_finished = true;
    if (!session)
        session.emplace(*m_database, m_state.DatabasePath);
    RoomRules::Verdict refused = RoomRules::Verdict::Admitted;
    RoomRules::Room room;
    const Outcome stored = Residents::checkIn(session->db(), record, &refused, &room);
    session.reset();
    if (stored.cause == Cause::NoSuchRow) { // deleted at another desk since the questions
        m_finished = false;
        Messages::show(this, noSuchRoom);
        return;
    }
    // Filled, or kept for the other gender, at another desk since the questions: nothing was
    // stored, and 确认 asks again about the room as it is now.
    if (refused == RoomRules::Verdict::RoomFull || refused == RoomRules::Verdict::OtherGender) {
        m_finished = false;
        Messages::show(this, refused == RoomRules::Verdict::RoomFull
                                 ? QStringLiteral("宿舍%1刚刚已住满(已住%2人,可住%3人),未入住。请再按“确认”重新确认。")
                                       .arg(record.RoomNo).arg(room.occupancy).arg(room.capacity)
                                 : QStringLiteral("宿舍%1刚刚改为%2生宿舍,未入住。请再按“确认”重新确认。").arg(record.RoomNo, room.gender));
        return;
    }
    if (stored.ok) {
        emit this->stored(record.StudentNo);
        Messages::show(this, QStringLiteral("录入成功"));
    } else {
        const QString duplicate = stored.cause == Cause::DuplicateKey ? duplicateText(record.StudentNo) : QStringLiteral("录入失败,请检查学号是否重复");
        Messages::show(this, writeFailureMessage(stored, m_state.DatabasePath, duplicate, QStringLiteral("录入失败")));
    }
    close();
}

// The refusal of a student number already stored names who holds it, when that can be read.
QString ConfirmWindow::duplicateText(const QString &studentNo)
{
    QString text = QStringLiteral("录入失败,请检查学号是否重复");
    Session session(*m_database, m_state.DatabasePath);
    const Result<std::optional<Sql::Resident>> holder = Residents::find(session.db(), studentNo);
    session.end();
    if (holder.ok() && holder.value)
        text += QStringLiteral("(学号%1已登记为%2,宿舍%3)").arg(holder.value->studentNo, holder.value->name, holder.value->roomNo);
    return text;
}

void ConfirmWindow::cancel()
{
    close();
}
