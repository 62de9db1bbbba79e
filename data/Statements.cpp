#include "data/Statements.h"

namespace Sql {

QString quote(const QString &value)
{
    QString out = value;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

namespace {
QString num(qint32 v)
{
    return quote(QString::number(v));
}

// column  like '%key%', the substring search of every search statement. The file's LIKE knows no
// escape character and ignores the case of ASCII letters; the server's LIKE treats a backslash as
// an escape and minds case, so there the search is an ilike with the escape switched off, and
// its rows come in the order they were stored, as a listing's do (below).
QString search(Dialect d, const QString &head, const QString &key)
{
    if (d == Dialect::Server)
        return head + QStringLiteral("  ilike '%") + quote(key) + QStringLiteral("%' escape '' order by rowid");
    return head + QStringLiteral("  like '%") + quote(key) + QStringLiteral("%'");
}

// A listing of several rows. The file gives them in the order they were stored; the server gives
// them in whatever order its storage holds them, which changes when a row is changed, so there
// the listing asks for the order they were stored in.
QString listing(Dialect d, const QString &statement)
{
    if (d == Dialect::Server)
        return statement + QStringLiteral(" order by rowid");
    return statement;
}
} // namespace

QString selectDepartmentNames(Dialect d)
{
    return listing(d, QStringLiteral("select 院系分类 from 院系专业"));
}

QString selectDepartments(Dialect d)
{
    return listing(d, QStringLiteral("select * from 院系专业"));
}

QString selectMajorList(const QString &department)
{
    return QStringLiteral("select 专业分类 from 院系专业 where 院系分类='") + quote(department) + u'\'';
}

QString updateMajorList(const QString &majorList, const QString &department)
{
    return QStringLiteral("update 院系专业 set 专业分类='") + quote(majorList)
        + QStringLiteral("' where 院系分类='") + quote(department) + u'\'';
}

QString insertDepartment(const QString &department)
{
    return QStringLiteral("insert into 院系专业(院系分类) values ('") + quote(department) + QStringLiteral("')");
}

QString deleteDepartment(const QString &department)
{
    return QStringLiteral("delete from 院系专业 where 院系分类='") + quote(department) + u'\'';
}

QString insertRoom(const Room &room)
{
    return QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('")
        + quote(room.roomNo) + QStringLiteral("' , '") + num(room.capacity) + QStringLiteral("','0','")
        + quote(room.facilities) + QStringLiteral("','") + quote(room.telephone) + QStringLiteral("','")
        + quote(room.networkPort) + QStringLiteral("','") + quote(room.gender) + QStringLiteral("' )");
}

QString selectAllRooms(Dialect d)
{
    return listing(d, QStringLiteral("select * from 宿舍信息 "));
}

QString selectRoomsByNumber(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 宿舍信息 where 宿舍号"), key);
}

QString selectRoomsByPort(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 宿舍信息 where 网线端口"), key);
}

QString selectOccupancy(const QString &roomNo)
{
    return QStringLiteral("select 已住人数 from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString selectRoom(const QString &roomNo)
{
    return QStringLiteral("select * from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateOccupancy(qint32 occupancy, const QString &roomNo)
{
    return QStringLiteral("update 宿舍信息 set 已住人数='") + num(occupancy)
        + QStringLiteral("' where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateRoom(const Room &room)
{
    return QStringLiteral("update 宿舍信息 set 可住人数='") + num(room.capacity)
        + QStringLiteral("',宿舍电话='") + quote(room.telephone)
        + QStringLiteral("',宿舍设施='") + quote(room.facilities)
        + QStringLiteral("',入住性别='") + quote(room.gender)
        + QStringLiteral("',网线端口='") + quote(room.networkPort)
        + QStringLiteral("' where 宿舍号='") + quote(room.roomNo) + u'\'';
}

QString deleteRoom(const QString &roomNo)
{
    return QStringLiteral("delete from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString countRooms()
{
    return QStringLiteral("select count(*) as 宿舍号 from 宿舍信息");
}

QString insertResident(const Resident &r)
{
    return QStringLiteral("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('")
        + quote(r.studentNo) + QStringLiteral("' , '") + quote(r.name) + QStringLiteral("','")
        + quote(r.roomNo) + QStringLiteral("','") + quote(r.gender) + QStringLiteral("','")
        + quote(r.department) + QStringLiteral("','") + quote(r.major) + QStringLiteral("','")
        + quote(r.gradeClass) + QStringLiteral("','") + quote(r.contact) + QStringLiteral("','")
        + quote(r.checkInTime) + QStringLiteral("' )");
}

QString selectResidentsByStudentNo(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 个人信息 where 学号"), key);
}

QString selectResidentsByName(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 个人信息 where 姓名"), key);
}

QString selectResidentsByRoom(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select * from 个人信息 where 宿舍号"), key);
}

QString selectResidentRoomsAndNames(Dialect d)
{
    return listing(d, QStringLiteral("select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null"));
}

QString selectResidentRoomsAndNamesContaining(Dialect d, const QString &key)
{
    return search(d, QStringLiteral("select rowid, 宿舍号, 姓名 from 个人信息 where 宿舍号"), key);
}

QString deleteResident(const QString &studentNo)
{
    return QStringLiteral("delete from 个人信息 where 学号='") + quote(studentNo) + u'\'';
}

QString selectResidentRoom(const QString &studentNo)
{
    return QStringLiteral("select 宿舍号 from 个人信息 where 学号='") + quote(studentNo) + u'\'';
}

QString countResidents()
{
    return QStringLiteral("select count(*) as 学号 from 个人信息");
}

QString countResidentsOfRoom(const QString &roomNo)
{
    return QStringLiteral("select count(*) as 人数 from 个人信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString lockRoomsForWrite()
{
    return QStringLiteral("lock table 宿舍信息 in share row exclusive mode");
}

QString setLockTimeout(int ms)
{
    return QStringLiteral("set lock_timeout = ") + QString::number(ms);
}

} // namespace Sql
