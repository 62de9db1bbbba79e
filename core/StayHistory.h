#pragma once
// The stays of the students: the finished ones in 住宿记录, the current ones in 个人信息. Every
// action that ends a stay (check-out, room change, graduation) copies the resident's row into
// the history in the same write transaction as the removal or change and the count change.
//
// A file made before the history existed gains the table inside the first write transaction
// that ends a stay; it is never changed when the program starts or only reads. A server
// database is never given a table: without it every action goes on and keeps no history, and the
// window says so (kNotKeptMessage).
#include "data/Outcome.h"
#include "data/PackedRows.h"
#include "data/Statements.h"

#include <QString>
#include <vector>

class Database;
class RecordSet;

namespace StayHistory {

inline const QString kCheckOut = QStringLiteral("迁出");
inline const QString kRoomChange = QStringLiteral("调宿");
inline const QString kGraduation = QStringLiteral("毕业迁出");

// What a window says, once, when the server it works on keeps no history.
inline const QString kNotKeptMessage =
    QStringLiteral("数据库服务器上没有住宿记录表,迁出和调宿的记录不会保存。"
                   "请管理员在服务器上运行 database/upgrade-postgresql-history.sql 添加此表。");

// Inside a write transaction, before the first history row: on the file the table is made when
// missing; on the server it is looked for. The value: whether the history is kept.
Result<bool> prepare(Database &db);

// Whether there is a history table to read; reading never makes it.
Result<bool> exists(Database &db);

// Copies the stay of the resident with exactly this number into the history, ended at endedAt
// the way how says. Expects prepare() to have said the history is kept. No such resident:
// NotStored.
Outcome recordEnd(Database &db, const QString &studentNo, const QString &endedAt, const QString &how);

struct Stay {
    qint64 key = 0; // the history row's 记录号; 0 for a current stay
    Sql::Resident resident;     // the 个人信息 columns, as they were when the stay ended
    QString endedAt, how;       // empty for a current stay
    bool current() const { return key == 0; }
};

// The current row of a query on 个人信息 (finished false) or 住宿记录 (finished true).
Stay readStay(const RecordSet &rs, bool finished);

struct Listing {
    bool historyKept = false; // false: there is no history table, only current stays are listed
    // What the history window shows of each stay, packed as read (a big history is tens of
    // thousands of rows): 学号, 姓名, 宿舍号, 入住日期, 迁出日期, 迁出方式, the last two empty for a
    // current stay; then, past the shown cells, the stay's 记录号 (kKeyCell), empty for a current
    // stay, so that the row carries its key however the list is sorted. Current stays first
    // (newest check-in first), then finished (newest end first).
    PackedRows rows;
    static constexpr int kKeyCell = 6;
    // Whether the rows are those of exactly the typed 学号 or 宿舍号 (see find).
    bool wholeValue = false;
};

// Expects db open. The stays the filter finds. A key by 学号 or 宿舍号 without a wildcard is taken
// first as the whole number (the clerk has the student's card or stands in the room): the stays
// of exactly that value, found through the tables' indexes; only when there are none is it
// looked for as a part of the numbers, as every other search is.
Result<Listing> find(Database &db, const Sql::StayFilter &filter);

} // namespace StayHistory
