#pragma once
// The statements of the waiting list and of the allocation of rooms to it: the students waiting
// for a room (待分配学生), the stored runs of the allocation (分配批次) with each run's placements
// (分配记录), and the rooms reserved for a department (and grade) or locked (宿舍预留).
//
// A database file made before these tables gains them inside the first write that needs them,
// from the definitions here (the same as database/schema.sql); a server database gains them with
// database/upgrade-postgresql-allocation.sql.
#include "data/Statements.h"

#include <QString>
#include <QStringList>

namespace Sql::Allocation {

// Every allocation table with its indexes, each made only when missing (the database file).
QStringList createTables();
// Whether 待分配学生 is there: one row, column 有 (0 or 1).
QString selectTablesExist(Dialect d);

// The waiting students: 学号,姓名,性别,院系,专业,班级,个人联系方式,室友学号,不同住,来自批次
// (those checked in by hand meanwhile, who have a room, left out).
QString selectWaiting(Dialect d);
QString selectWaitingNumbers();
// Values: 学号,姓名,性别,院系,专业,班级,个人联系方式,室友学号,不同住,来自批次.
QString insertWaiting();
// Value: 学号.
QString deleteWaiting();
// Which of these numbers wait: 学号.
QString selectWaitingAmong(const QStringList &studentNos);
// The waiting student of this number stored as a resident: values 宿舍号, 入住日期, 学号.
QString insertResidentFromWaiting();
// The departments: 院系分类.
QString selectDepartmentNames();

// Every room with what a plan needs of it: 宿舍号,可住人数,已住人数,入住性别, and its residents'
// 学号,性别,院系,专业,班级 (one row per resident; one row with an empty 学号 for an empty room).
QString selectRoomsWithResidents(Dialect d);
// The rooms reserved or locked: 宿舍号,院系,年级,锁定.
QString selectReservations(Dialect d);
// Values: 宿舍号,院系,年级,锁定.
QString insertReservation();
// Value: 宿舍号.
QString deleteReservation();
QString deleteReservations();

// The next batch number: one row, column 号.
QString selectNextBatch();
// Values: 批次号,分配时间,人数.
QString insertBatch();
// Values: 批次号,学号,宿舍号,室友学号,不同住.
QString insertPlacement();
// The last stored batch: 批次号,分配时间,人数 (no row: none).
QString selectLastBatch();
// A batch's placements with where each student lives now (宿舍号 empty: moved out):
// 学号,宿舍号,现宿舍号,室友学号,不同住.
QString selectPlacementsOfBatch(qint64 batch);
// Value: 批次号.
QString deletePlacementsOfBatch();
QString deleteBatch();
// The resident of exactly this number, back on the waiting list, from batch: values 室友学号,
// 不同住, 来自批次, 学号.
QString insertWaitingFromResident();
// Values: the room's 已住人数 lowered by, the room number; only while it stays at 0 or more.
QString lowerOccupancy();
// The plan being stored, in a table of the connection's own (分配方案: 学号, 宿舍号), made when
// missing and emptied; then filled a row at a time (values 学号, 宿舍号).
QStringList preparePlanTable();
QString insertPlanRow();
// The planned students made residents of their rooms from their waiting rows: value 入住日期.
QString insertResidentsOfPlan();
// The run's placements with the students' wishes: value 批次号.
QString insertPlacementsOfPlan();
// The planned students taken off the waiting list.
QString deleteWaitingOfPlan();

// These rooms' 宿舍号,可住人数,已住人数,入住性别 (a thousand or so at a time).
QString selectRoomsForStore(const QStringList &roomNos);

} // namespace Sql::Allocation
