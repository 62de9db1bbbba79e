#pragma once
// The statements of the data management page: the occupancy overview, the check of the room
// counts, the bulk imports, and the file-only backup and restore. Except for the last group they
// run unchanged on the database file and on the server.
#include <QString>

namespace Schema {
struct Table;
}

namespace Sql {

// Rooms grouped by the gender they are for, in one pass over 宿舍信息. Columns: 性别组 ("男",
// "女" or "" for any other or no value), 房间数, 床位数 (sum of 可住人数), 已住合计 (sum of
// 已住人数), 空床位数 (sum of the positive differences 可住人数 - 已住人数), 空房间数 (no one in it),
// 满房间数 (exactly full, with at least one bed), 超员房间数 (more residents than beds).
QString selectOccupancyByGender();
// Residents per department, largest first: 院系, 人数.
QString selectResidentsPerDepartment();

// The check of the counts reads the residents' room numbers once and counts them itself: a count
// per room in SQL (group by) sorts every resident first. Every resident's 宿舍号, with 未填 1 when
// it has none (NULL), else 0.
QString selectResidentRoomNumbers();
// Every room with a count, by number: 宿舍号, 已住人数 (a room whose count is NULL is never wrong,
// as in a comparison in SQL).
QString selectRoomCounts();
// Residents whose 宿舍号 names no room: 学号, 姓名, 宿舍号.
QString selectResidentsWithoutRoom();

// What an import checks its rows against: every stored student number with its room (学号,
// 宿舍号); every room with its capacity, occupancy and gender.
QString selectStudentNumbersAndRooms();
QString selectRoomsForImport();
// Raises one room's 已住人数 by a count. Values: the count, the room number (Database::execute
// with values: run once per room of an import, parsed once).
QString raiseOccupancy();

// File only. A consistent copy of the whole open file into a new file at an absolute path (the
// copy is one read transaction: writes of other desks either are in it whole or not at all).
QString vacuumInto(const QString &absolutePath);
// For a new file that nobody uses until it is complete (a copy being written): no journal.
QString noJournal();
// File only. How many pages the connection keeps in memory (column cache_size; a negative number
// is a size in KiB), and setting it.
QString pageCacheSize();
QString setPageCacheSize(qint64 size);
// File only. Attaches another database file read-only under the schema name 恢复源, by its
// absolute path; the connection must take file URIs.
QString attachForRestore(const QString &absolutePath);
QString detachRestoreSource();
// File only, inside a write transaction: the rows of the three tables replaced by those of 恢复源,
// in the order they were stored there.
QString deleteAllRows(const QString &table);
QString copyRowsFromRestoreSource(const QString &table);
// On a file chosen to restore from, for one of the program's tables: the first row, in the order
// the rows were stored, holding a value the program cannot read: 行号 (its rowid), 键 (its first
// column), 列 (the column's name) and 值 (that value as text). A whole-number column must hold a
// whole number from 0 to 2147483647; any other column text, a number or nothing, never bytes.
QString selectFirstUnreadableValue(const Schema::Table &table);
// The place of the row of that rowid among the table's rows in stored order, from 1: 位置.
QString selectRowPosition(const QString &table, qint64 rowid);
// The rows of one of the program's tables in the order they were stored, its columns in the
// order Schema.h gives them, and the insert that takes them in that order, one "?" per column.
QString selectRowsToRestore(const QString &table);
QString insertRestoredRow(const QString &table);
// Whether the attached file has the table (as 有: 0 or 1); a file made before the stay history
// has no history table.
QString restoreSourceHasTable(const QString &table);
// How many rows a table of 恢复源 holds: 数.
QString countRestoreSourceRows(const QString &table);
// Any read of the file: the number of its schema objects, 数. The first read of a connection
// that may write rolls back a journal that a desk dying in the middle of a write left behind.
QString countSchemaObjects();

} // namespace Sql
