#pragma once
// Bulk import of residents and rooms from a spreadsheet file (.xlsx or .csv).
//
// The columns are found by the names in the file's header row, in any order: the first of the
// first 10 rows that names every required column, on the first sheet that has one. A header name
// matches with its spaces (ASCII and full-width) left out, and under the other names a school's
// lists use (班级 / 年级班级 / 年级/班级, ...). Columns of no field, and a second column of one,
// are not imported; the rows tell which. Every row is checked against the file's earlier rows and
// the stored data before anything is stored (the preview), and the rows without problems, or with
// only the problems the user has allowed, are stored in one write transaction.
#include "core/transfer/CsvReader.h"
#include "core/transfer/ReadLimits.h"
#include "data/Database.h"
#include "data/Outcome.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace Import {

enum class Kind { Residents, Rooms };

// The fields of a kind, in the order the rows carry their values, and the header names each
// is found under (besides its own):
//   residents: 学号 姓名 性别 院系(学院) 专业 班级(年级班级, 年级/班级)
//              联系方式(电话, 联系电话, 手机, 手机号) 宿舍号(宿舍, 房间号) 入住日期
//              室友学号 不同住 (kept for the students who wait for a room)
//   rooms:     宿舍号(宿舍, 房间号) 可住人数 入住性别 宿舍电话(电话号码, 电话) 网线端口 宿舍设施
QStringList fieldsOf(Kind kind);
// The other header names a field is found under.
QStringList otherNamesOf(Kind kind, const QString &field);
// The fields a file must have a column for: 学号 姓名 宿舍号, or 宿舍号 可住人数.
QStringList requiredFieldsOf(Kind kind);

struct Row {
    int line = 0;         // the row's number in the file or sheet (from 1)
    QStringList values;   // one per field of the kind, trimmed; a field without a column is empty
    QStringList problems; // what reading the row found: a number the sheet lost digits of, a date
                          // that is none
};

struct Rows {
    QString cause;           // empty when the file was read and has every required column
    Csv::Encoding encoding = Csv::Encoding::Utf8; // what a .csv was read as
    QString sheet;           // the sheet read from a workbook; empty for a .csv
    QList<int> fields;       // the fields the file has a column for, in the kind's order
    QStringList leftOut;     // the header names of the columns that are not imported, in order
    QList<Row> rows;
};

// A table of texts, as a .csv file's records: the header and the rows with any text after it.
Rows fromTable(const QList<QStringList> &table, Kind kind);
// A .xlsx or .csv file, told by its content and its name's ending; encoding applies to .csv only.
// A file whose content is another kind than its name says (a renamed .xls, a .csv named .xlsx)
// is refused naming what it is and how to import it; one beyond the limits is refused naming the
// limit.
Rows readFile(const QString &path, Kind kind, Csv::Encoding encoding = Csv::Encoding::Auto,
              const ReadLimits &limits = ReadLimits());

// What the stored data looks like to the check.
struct Room {
    qint64 capacity = 0;
    qint64 occupancy = 0;
    QString gender;
};
struct Existing {
    QHash<QString, QString> studentRooms; // 学号 -> 宿舍号; empty for an import of rooms
    QHash<QString, Room> rooms;
    QSet<QString> waiting; // the students waiting for a room
    QHash<QString, QStringList> departments; // 院系 -> its majors; empty for an import of rooms
};
// Expects db open. What the check of a file of that kind needs: the rooms, and for residents also
// every student number and the department list.
Result<Existing> readExisting(Database &db, Kind kind);

struct Checked {
    Row row;
    QStringList problems;
    bool blocked = false;  // a problem no permission lifts (empty field, duplicate, no such room...)
    bool overrideable = false; // a full room or another gender: stored only when the user allows it
    bool importable = false;
    bool alreadyStored = false; // the student is stored already, in the same room: skipped
    bool waiting = false; // a student without a 宿舍号: stored on the waiting list (待分配学生)
    // What is worth knowing but keeps no row out: "院系未设置" (its 院系 is not in the department
    // list) or "专业未设置" (its 专业 is not among its 院系's majors).
    QStringList notes;
};

// Every row with its problems: those reading it found, and for residents: 学号 or 姓名
// empty (a row without a 宿舍号 is no problem: the student waits for a room); a 学号 on the
// waiting list already (with the same empty room: skipped); a 学号 twice in the file or already stored; a room not registered; the room full once the rows of the file before it that
// will be stored are counted; the student's gender other than the room's. Rooms: 宿舍号 empty,
// twice in the file or already stored; 可住人数 not a whole number from 0 to 999; 入住性别 other
// than 男, 女 or empty. With allowOverride, full rooms and other genders do not keep a row out.
QList<Checked> check(Kind kind, const QList<Row> &rows, const Existing &stored, bool allowOverride);

// A department the rows to be stored name that the department list lacks, or whose majors they
// name it lacks: added to the list with the import when the user wants it.
struct Unlisted {
    QString department;
    bool departmentMissing = false; // the department itself is not in the list
    QStringList majors;             // the majors to add under it, in the order the rows name them
};
// The departments and majors of the importable rows that the department list lacks, in the order
// the rows name them. A major that cannot be one (Departments::majorNameProblem) is left out.
QList<Unlisted> unlisted(const QList<Checked> &rows);

// Called now and then while rows are stored: rows done so far of all; false cancels the import.
using Progress = std::function<bool(int done, int total)>;

struct Report {
    Outcome outcome = Outcome::success();
    bool cancelled = false; // the progress asked to stop; nothing stored
    int stored = 0;  // residents and rooms stored
    int waiting = 0; // students stored on the waiting list
    // The row whose statement failed (0: none), and its key (学号 or 宿舍号).
    int failedLine = 0;
    QString failedKey;
    // A room that changed after the preview so that its rows would now need the user's permission
    // (another desk filled it, or it was kept for the other gender); failedKey is its number.
    enum class RoomChange { None, Full, OtherGender };
    RoomChange roomChanged = RoomChange::None;
};

// Expects db open. Stores the importable rows of a check in one write transaction: residents with
// their 入住日期, or the date-time text of now when the file gives none, each room's 已住人数
// raised by exactly its new residents; rooms with 已住人数 0. On failure or cancellation nothing
// is stored; a room deleted meanwhile fails with Cause::NoSuchRow and its number as failedKey. Without allowOverride the rooms are
// checked again inside the transaction: a room that another desk has filled, or kept for the
// other gender, since the preview stops the import (roomChanged). The departments and majors in
// addToList are added to the department list in the same transaction (those another desk added
// meanwhile are not added twice).
Report store(Database &db, Kind kind, const QList<Checked> &rows, bool allowOverride, const QDateTime &now,
             const Progress &progress = {}, const QList<Unlisted> &addToList = {});

} // namespace Import
