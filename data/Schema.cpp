/*
 * Holds the single list of the program's eight tables, built on the first call and returned by
 * reference after that. Each entry gives the name, the columns with the key first and the
 * whole-number columns, then the history and allocation flags. An entry may leave the flags out,
 * and they are then false.
 */
#include "data/Schema.h"

namespace Schema {

const QList<Table> &tables()
{
    // A function-local static is built once, even when several threads call, and lives until the
    // program ends, so the returned reference stays valid.
    static const QList<Table> list{
        {QStringLiteral("宿舍信息"),
         {QStringLiteral("宿舍号"), QStringLiteral("可住人数"), QStringLiteral("已住人数"), QStringLiteral("宿舍设施"),
          QStringLiteral("宿舍电话"), QStringLiteral("网线端口"), QStringLiteral("入住性别")},
         {QStringLiteral("可住人数"), QStringLiteral("已住人数")}},
        {QStringLiteral("个人信息"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("性别"),
          QStringLiteral("院系"), QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("个人联系方式"),
          QStringLiteral("入住日期")},
         {}},
        {QStringLiteral("院系专业"), {QStringLiteral("院系分类"), QStringLiteral("专业分类")}, {}},
        {QStringLiteral("住宿记录"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("性别"),
          QStringLiteral("院系"), QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("个人联系方式"),
          QStringLiteral("入住日期"), QStringLiteral("迁出日期"), QStringLiteral("迁出方式")},
         {},
         true},
        {QStringLiteral("待分配学生"),
         {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("院系"), QStringLiteral("专业"),
          QStringLiteral("班级"), QStringLiteral("个人联系方式"), QStringLiteral("室友学号"), QStringLiteral("不同住"),
          QStringLiteral("来自批次")},
         {QStringLiteral("来自批次")},
         false,
         true},
        {QStringLiteral("分配批次"),
         {QStringLiteral("批次号"), QStringLiteral("分配时间"), QStringLiteral("人数")},
         {QStringLiteral("批次号"), QStringLiteral("人数")},
         false,
         true},
        {QStringLiteral("分配记录"),
         {QStringLiteral("批次号"), QStringLiteral("学号"), QStringLiteral("宿舍号"), QStringLiteral("室友学号"), QStringLiteral("不同住")},
         {QStringLiteral("批次号")},
         false,
         true},
        {QStringLiteral("宿舍预留"),
         {QStringLiteral("宿舍号"), QStringLiteral("院系"), QStringLiteral("年级"), QStringLiteral("锁定")},
         {QStringLiteral("锁定")},
         false,
         true},
    };
    // Every call returns this same list, so every caller sees the same column order.
    return list;
}

} // namespace Schema
