/*
 * Reads and edits the departments and their majors, with each department's majors stored as one
 * list text that MajorList reads and rewrites. Each edit made at a desk runs in one write
 * transaction. It records an EditDepartment log row first and changes the department only once
 * that succeeds. include instead runs inside an import's transaction and writes no log row of its
 * own. storedMajors and isStored both run the major-list query for one department.
 */
#include "core/Departments.h"

#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "data/MajorList.h"
#include "data/Statements.h"

namespace Departments {

namespace {

// The stored major list of a department, as text; the empty text when it is not stored.
Result<QString> storedMajors(Database &db, const QString &department)
{
    Result<QString> out;
    bool first = true;
    out.outcome = db.each(Sql::selectMajorList(department), [&](const RecordSet &row) {
        // Only the first row's list is kept; later rows for the same name are ignored.
        if (first)
            out.value = row.text(QStringLiteral("专业分类"));
        first = false;
    });
    return out;
}

Result<bool> isStored(Database &db, const QString &department)
{
    Result<bool> there;
    // The value becomes true once any row comes back; the list itself is not looked at.
    there.outcome = db.each(Sql::selectMajorList(department), [&](const RecordSet &) { there.value = true; });
    return there;
}

} // namespace

Result<QStringList> names(Database &db, Listing listing)
{
    const QString sql = listing == Listing::DropDown ? Sql::selectDepartmentNames(db.dialect())
                                                     : Sql::selectDepartments(db.dialect());
    Result<QStringList> out;
    out.outcome = db.each(sql, [&](const RecordSet &row) { out.value << row.text(QStringLiteral("院系分类")); });
    return out;
}

Result<QStringList> majors(Database &db, const QString &department)
{
    const Result<QString> stored = storedMajors(db, department);
    return {stored.outcome, MajorList::read(stored.value)};
}

Result<QHash<QString, QStringList>> everyMajor(Database &db)
{
    Result<QHash<QString, QStringList>> out;
    out.outcome = db.each(Sql::selectDepartments(db.dialect()), [&](const RecordSet &row) {
        // QHash::insert replaces, so a department name given by two rows keeps the list of the
        // last.
        out.value.insert(row.text(QStringLiteral("院系分类")), MajorList::read(row.text(QStringLiteral("专业分类"))));
    });
    return out;
}

Outcome add(Database &db, const QString &department)
{
    return inWriteTransaction(db, [&] {
        const Outcome logged = OperationLog::record(db, Action::EditDepartment, {QString(), QString(), QStringLiteral("添加院系 ") + department});
        // A failed log row returns before the insert is run.
        return logged.ok ? changedOneRow(db.execute(Sql::insertDepartment(department))) : logged;
    });
}

Outcome remove(Database &db, const QString &department)
{
    return inWriteTransaction(db, [&] {
        const Outcome logged = OperationLog::record(db, Action::EditDepartment, {QString(), QString(), QStringLiteral("删除院系 ") + department});
        if (!logged.ok)
            return logged;
        // The lambda lets changedUnlessGone ask afterwards whether the department is still stored.
        return changedUnlessGone(db.execute(Sql::deleteDepartment(department)), [&] { return isStored(db, department); });
    });
}

MajorNameProblem majorNameProblem(const QString &major)
{
    // Empty is tested first, so "" gives Empty; "物理|化学" gives HoldsSeparator.
    if (major.isEmpty())
        return MajorNameProblem::Empty;
    return major.contains(u'|') ? MajorNameProblem::HoldsSeparator : MajorNameProblem::None;
}

Outcome changeMajors(Database &db, const QString &department, MajorChange change, const QString &major)
{
    // Only an added name is checked: a removal goes through with whatever name is given.
    if (change == MajorChange::Add && majorNameProblem(major) != MajorNameProblem::None)
        return Outcome::failure(Cause::WrongForm, QStringLiteral("not a major's name"));
    return inWriteTransaction(db, [&] {
        // The log text names the department and the major, for example 添加专业 计算机学院/软件工程.
        const Outcome logged = OperationLog::record(
            db, Action::EditDepartment,
            {QString(), QString(), (change == MajorChange::Add ? QStringLiteral("添加专业 ") : QStringLiteral("删除专业 ")) + department + u'/' + major});
        if (!logged.ok)
            return logged;
        const Result<QString> stored = storedMajors(db, department);
        if (!stored.ok())
            return stored.outcome;
        const QString changed = change == MajorChange::Add ? MajorList::add(stored.value, major)
                                                           : MajorList::remove(stored.value, major);
        // A department that is not stored (none picked, or removed at another desk) changes nothing.
        return changedUnlessGone(db.execute(Sql::updateMajorList(changed, department)), [&] { return isStored(db, department); });
    });
}

Outcome include(Database &db, const QString &department, const QStringList &majors)
{
    const Result<bool> there = isStored(db, department);
    if (!there.ok())
        return there.outcome;
    if (!there.value) {
        // Inside the import's transaction, whose log row names this change too.
        const Outcome added = changedOneRow(db.execute(Sql::insertDepartment(department)));
        if (!added.ok)
            return added;
    }
    // The list is read after any insert, so a department just added starts from the list that
    // insert left.
    const Result<QString> stored = storedMajors(db, department);
    if (!stored.ok())
        return stored.outcome;
    QString changed = stored.value;
    for (const QString &major : majors) {
        // Each major is checked against the list as changed so far, so a major given twice, as in
        // {"软件工程", "软件工程"}, is added once.
        if (majorNameProblem(major) == MajorNameProblem::None && !MajorList::read(changed).contains(major))
            changed = MajorList::add(changed, major);
    }
    // An unchanged list is not written at all.
    if (changed == stored.value)
        return Outcome::success();
    return changedOneRow(db.execute(Sql::updateMajorList(changed, department)));
}

} // namespace Departments
