#pragma once
// The user's message for a failed action, chosen by the cause of the failure. The driver's own
// text never reaches a box; the connection has written it to the log.
#include "data/FileForm.h"
#include "data/Outcome.h"

#include <QString>

struct PageContext;

// A handler that met a table of the wrong form: it stopped and changed nothing.
inline const QString kSchemaMismatchMessage =
    QStringLiteral("数据库文件的格式不正确,操作已取消,数据未作任何修改。");
// A write whose commit the server never answered: stored or not, only a look tells.
inline const QString kOutcomeUnknown = QStringLiteral("无法确认是否已保存,请查询后再试");
// A write the signed-in account's role does not allow.
inline const QString kNotPermitted = QStringLiteral("当前账号没有这项操作的权限,数据未作任何修改");
// A login refused, whether the name or the password was wrong.
inline const QString kLoginRefused = QStringLiteral("用户名或密码错误");
// A read that failed for a reason no other message names.
inline const QString kQueryFailed = QStringLiteral("查询数据库出错!");

// The sentence that names a cause the user can act on (the missing file with its full path, the
// read-only file, the busy database, the damaged file, the file of the wrong form); empty for
// the causes an action words itself.
QString causeText(Cause cause, const QString &databasePath);

// What is wrong with a database file chosen by the user, naming the table, column and row.
QString fileProblemText(const FileForm::Problem &problem);

// What a write that failed says. A refused duplicate keeps the action's own duplicate text; a
// cause the user can act on is named; anything else (and a server that cannot be reached, which
// the connection names itself once) gives the action's own failure text.
QString writeFailureMessage(const Outcome &failure, const QString &databasePath, const QString &duplicateText,
                            const QString &failedText);

// What a read that failed says: the cause the user can act on, or kQueryFailed.
QString readFailureText(const Outcome &read, const QString &databasePath);

// After a read (a list, a search, a drop-down, a count): when it failed, tells the user why and
// gives true. A read the database broke off part-way is a failure too: a short list is never
// shown as if it were whole.
bool reportReadFailure(const PageContext &page, const Outcome &read);

// After a read that follows a write that was stored (the list rebuilt after a registration):
// when the read failed, says that the change was saved but the list cannot be shown, and why.
bool reportListAfterSave(const PageContext &page, const Outcome &read);

// Shows a read's rows with fill. A failed read is reported (see reportReadFailure); the list is
// then emptied, except for a file of the wrong form, which leaves it as it was.
template <typename T, typename Fill>
void showRead(const PageContext &page, const Result<T> &read, Fill &&fill)
{
    if (!reportReadFailure(page, read.outcome)) {
        fill(read.value);
        return;
    }
    if (read.outcome.cause != Cause::WrongForm)
        fill(T{});
}

// The allocation's reasons as the window shows them: why a student was put where the plan puts
// them ("与同班3人同住", "同专业", "仅剩空位"), why one is left unplaced ("没有空余的女生床位",
// "所选宿舍已满", "预留给其他院系"), a problem of the input, and a broken rule of a move.
namespace Allocation {
enum class Why;
enum class WhyNot;
enum class Broken;
struct Problem;
} // namespace Allocation
QString placedText(Allocation::Why why, int classmates);
QString unplacedText(Allocation::WhyNot why, const QString &gender);
QString allocationProblemText(const Allocation::Problem &problem);
QString brokenRuleText(Allocation::Broken broken);
