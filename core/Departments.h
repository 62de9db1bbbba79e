#pragma once
// The departments and the majors of each (the pickers of the check-in form and the department
// page read them the same way). Widget-free.
#include "data/Database.h"
#include "data/Outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Departments {

// The department drop-down asks for the names alone; the department list reads whole rows.
enum class Listing { DropDown, List };

// Every stored department's name, in the order the database gives them.
Result<QStringList> names(Database &db, Listing listing);
// The majors of one department (none when it is not stored).
Result<QStringList> majors(Database &db, const QString &department);

// Every stored department with its majors.
Result<QHash<QString, QStringList>> everyMajor(Database &db);

// Stores a department without majors; a name already stored is refused (DuplicateKey).
Outcome add(Database &db, const QString &department);
// Deletes the department with its majors. One no longer stored counts as deleted; one still
// stored after the delete is not (NotStored).
Outcome remove(Database &db, const QString &department);

// Why a name cannot be added as a major: none given, or one holding the "|" that ends each major
// in the stored list (it would come back as two majors).
enum class MajorNameProblem { None, Empty, HoldsSeparator };
MajorNameProblem majorNameProblem(const QString &major);

enum class MajorChange { Add, Remove };
// Adds a major to the department's list, or removes one, reading and writing the list under
// the write lock so that two desks changing it at once lose nothing. A name majorNameProblem
// refuses is not added (WrongForm), nothing changed.
Outcome changeMajors(Database &db, const QString &department, MajorChange change, const QString &major);

// Expects a write transaction open (an import's). Makes the department and these majors of it
// part of the list: the department is stored when it is not, and each major it lacks is added at
// the end of its list. What is there already is left as it is; a major majorNameProblem refuses
// is not added.
Outcome include(Database &db, const QString &department, const QStringList &majors);

} // namespace Departments
