#include "data/Schema.h"

namespace Schema {

const QList<Table> &tables()
{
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
    };
    return list;
}

} // namespace Schema
