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
} // namespace

QString selectDepartmentNames()
{
    return QStringLiteral("select 院系分类 from 院系专业");
}

QString selectDepartments()
{
    return QStringLiteral("select * from 院系专业");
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

QString insertRoom(const QString &roomNo, qint32 capacity, const QString &facilities,
                   const QString &telephone, const QString &networkPort, const QString &gender)
{
    return QStringLiteral("insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values ('")
        + quote(roomNo) + QStringLiteral("' , '") + num(capacity) + QStringLiteral("','0','")
        + quote(facilities) + QStringLiteral("','") + quote(telephone) + QStringLiteral("','")
        + quote(networkPort) + QStringLiteral("','") + quote(gender) + QStringLiteral("' )");
}

QString selectAllRooms()
{
    return QStringLiteral("select * from 宿舍信息 ");
}

QString selectRoomsByNumber(const QString &key)
{
    return QStringLiteral("select * from 宿舍信息 where 宿舍号  like '%") + quote(key) + QStringLiteral("%'");
}

QString selectRoomsByPort(const QString &key)
{
    return QStringLiteral("select * from 宿舍信息 where 网线端口  like '%") + quote(key) + QStringLiteral("%'");
}

QString selectOccupancy(const QString &roomNo)
{
    return QStringLiteral("select 已住人数 from 宿舍信息 where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateOccupancy(qint32 occupancy, const QString &roomNo)
{
    return QStringLiteral("update 宿舍信息 set 已住人数='") + num(occupancy)
        + QStringLiteral("' where 宿舍号='") + quote(roomNo) + u'\'';
}

QString updateRoom(qint32 capacity, const QString &telephone, const QString &facilities,
                   const QString &gender, const QString &networkPort, const QString &roomNo)
{
    return QStringLiteral("update 宿舍信息 set 可住人数='") + num(capacity)
        + QStringLiteral("',宿舍电话='") + quote(telephone)
        + QStringLiteral("',宿舍设施='") + quote(facilities)
        + QStringLiteral("',入住性别='") + quote(gender)
        + QStringLiteral("',网线端口='") + quote(networkPort)
        + QStringLiteral("' where 宿舍号='") + quote(roomNo) + u'\'';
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

QString selectResidentsByStudentNo(const QString &key)
{
    return QStringLiteral("select * from 个人信息 where 学号  like '%") + quote(key) + QStringLiteral("%'");
}

QString selectResidentsByName(const QString &key)
{
    return QStringLiteral("select * from 个人信息 where 姓名  like '%") + quote(key) + QStringLiteral("%'");
}

QString selectResidentsByRoom(const QString &key)
{
    return QStringLiteral("select * from 个人信息 where 宿舍号  like '%") + quote(key) + QStringLiteral("%'");
}

QString selectResidentRoomsAndNames()
{
    return QStringLiteral("select 宿舍号, 姓名 from 个人信息 where 宿舍号 is not null");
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

} // namespace Sql
