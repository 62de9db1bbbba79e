/*
 * Turns failure causes, file-form problems and allocation reasons into the user's sentences.
 * causeText is the base: the write and read helpers fall back to the caller's text or kQueryFailed
 * when it returns empty. The report functions pass the chosen text to page.say and return whether
 * the read failed. In each allocation text, the switch's last case falls through to the sentence
 * after the switch.
 */
#include "widgets/Failure.h"

#include "widgets/PageContext.h"

#include "core/Allocation.h"

QString causeText(Cause cause, const QString &databasePath)
{
    switch (cause) {
    case Cause::FileMissing:
        return QStringLiteral("无法打开数据库文件: ") + databasePath;
    case Cause::ReadOnly:
        return QStringLiteral("数据库文件是只读的,无法保存");
    case Cause::Busy:
        return QStringLiteral("数据库正忙,请稍后再试");
    case Cause::Damaged:
        return QStringLiteral("数据库文件已损坏,请从备份恢复");
    case Cause::WrongForm:
        return kSchemaMismatchMessage;
    case Cause::NotStored:
        return QStringLiteral("数据库没有保存这条记录,数据未作任何修改");
    case Cause::OutcomeUnknown:
        return kOutcomeUnknown;
    case Cause::NotPermitted:
        return kNotPermitted;
    case Cause::LoginRefused:
        return kLoginRefused;
    case Cause::LoginWait:
    // These causes leave the text empty: either the action words them itself, or, for an
    // unreachable server, the connection has already named it.
    case Cause::None:
    case Cause::DuplicateKey:
    case Cause::ServerUnreachable:
    case Cause::NoSuchRow:
    case Cause::Occupied:
    case Cause::Other:
        break;
    }
    return QString();
}

QString fileProblemText(const FileForm::Problem &p)
{
    using FileForm::Fault;
    const auto where = [&p] {
        // Builds the prefix that locates a cell fault: the table, the row, the key column with
        // that row's key, then the faulty column.
        return QStringLiteral("表 %1 第 %2 行(%3 %4)的%5").arg(p.table).arg(p.row).arg(p.keyColumn, p.key, p.column);
    };
    switch (p.fault) {
    case Fault::None:
        return QString();
    case Fault::NoFile:
        return QStringLiteral("文件不存在");
    case Fault::CannotOpen:
        return QStringLiteral("无法打开文件");
    case Fault::NotADatabase:
        return QStringLiteral("不是本程序的数据库文件");
    case Fault::Damaged:
        return QStringLiteral("文件已损坏");
    case Fault::Busy:
        return QStringLiteral("文件正被其他程序写入,请稍后再试");
    case Fault::MissingTable:
        return QStringLiteral("缺少表 %1").arg(p.table);
    case Fault::MissingColumn:
        return QStringLiteral("表 %1 缺少列 %2").arg(p.table, p.column);
    case Fault::NotWholeNumber:
        // Only the first 20 characters of the bad value are shown, so a long cell cannot swamp the
        // message.
        return where() + QStringLiteral("“%1”不是 0 或正整数").arg(p.value.left(20));
    case Fault::NotText:
        return where() + QStringLiteral("不是文字");
    }
    return QString();
}

QString writeFailureMessage(const Outcome &failure, const QString &databasePath, const QString &duplicateText,
                            const QString &failedText)
{
    // Checked first because causeText gives nothing for a duplicate; this way the action's own
    // duplicate wording is used.
    if (failure.cause == Cause::DuplicateKey)
        return duplicateText;
    const QString named = causeText(failure.cause, databasePath);
    // Example: Cause::Busy gives the busy sentence, and Cause::Other gives failedText.
    return named.isEmpty() ? failedText : named;
}

QString readFailureText(const Outcome &read, const QString &databasePath)
{
    // Reading a read-only file works; a read that still says read-only could not open its journal.
    if (read.cause == Cause::ReadOnly)
        return kQueryFailed;
    // Any cause without its own sentence, such as Other, also ends in kQueryFailed.
    const QString named = causeText(read.cause, databasePath);
    return named.isEmpty() ? kQueryFailed : named;
}

bool reportReadFailure(const PageContext &page, const Outcome &read)
{
    // Returning false on success lets a caller stop only when this returns true, and use the rows
    // otherwise.
    if (read.ok)
        return false;
    // An unreachable server has been named by the connection itself.
    if (read.cause != Cause::ServerUnreachable)
        page.say(readFailureText(read, page.state.DatabasePath));
    // Stays true even when nothing is said, so the caller still stops.
    return true;
}

bool reportListAfterSave(const PageContext &page, const Outcome &read)
{
    if (read.ok)
        return false;
    QString why = readFailureText(read, page.state.DatabasePath);
    // Replaces kSchemaMismatchMessage here, because that message says the operation was cancelled
    // and nothing changed, although the write before this read was saved.
    if (read.cause == Cause::WrongForm)
        why = QStringLiteral("数据库文件的格式不正确");
    page.say(QStringLiteral("修改已保存,但列表无法显示: ") + why);
    return true;
}

QString placedText(Allocation::Why why, int classmates)
{
    switch (why) {
    case Allocation::Why::Classmates:
        return QStringLiteral("与同班%1人同住").arg(classmates);
    case Allocation::Why::SameMajor:
        return QStringLiteral("同专业");
    case Allocation::Why::SameDepartment:
        return QStringLiteral("同院系");
    case Allocation::Why::Requested:
        return QStringLiteral("与所请室友同住");
    case Allocation::Why::FreeBed:
        // FreeBed falls through to the sentence after the switch.
        break;
    }
    return QStringLiteral("仅剩空位");
}

QString unplacedText(Allocation::WhyNot why, const QString &gender)
{
    switch (why) {
    case Allocation::WhyNot::NoGender:
        return QStringLiteral("性别未填写");
    case Allocation::WhyNot::NoBedOfGender:
        // The gender is inserted as given: 女 gives 没有空余的女生床位.
        return QStringLiteral("没有空余的%1生床位").arg(gender);
    case Allocation::WhyNot::RoomsFull:
        return QStringLiteral("所选宿舍已满");
    case Allocation::WhyNot::ReservedForOthers:
        return QStringLiteral("预留给其他院系");
    case Allocation::WhyNot::KeptApart:
        break;
    }
    return QStringLiteral("剩余床位旁有标记为不同住的同学");
}

QString allocationProblemText(const Allocation::Problem &problem)
{
    switch (problem.trouble) {
    case Allocation::Trouble::UnknownRoommate:
        return QStringLiteral("学生 %1 的室友学号 %2 不存在").arg(problem.subject, problem.other);
    case Allocation::Trouble::OtherGenderRoommate:
        return QStringLiteral("学生 %1 申请的室友 %2 性别不同").arg(problem.subject, problem.other);
    case Allocation::Trouble::UnknownDepartment:
        break;
    }
    return QStringLiteral("宿舍 %1 预留给的院系“%2”不存在").arg(problem.subject, problem.other);
}

QString brokenRuleText(Allocation::Broken broken)
{
    switch (broken) {
    case Allocation::Broken::None:
        return QString();
    case Allocation::Broken::Gender:
        return QStringLiteral("性别与宿舍不符");
    case Allocation::Broken::Full:
        return QStringLiteral("宿舍已满");
    case Allocation::Broken::Locked:
        return QStringLiteral("宿舍已锁定");
    case Allocation::Broken::Reserved:
        return QStringLiteral("宿舍预留给其他院系");
    case Allocation::Broken::Apart:
        break;
    }
    return QStringLiteral("与标记为不同住的同学同室");
}
