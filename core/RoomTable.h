#pragma once
// The rooms one room action gathers, as seven parallel lists named after the columns of
// 宿舍信息. Every list starts with one default entry (the empty text or 0): an action that
// writes one room puts the form's values into that entry; an action that lists rooms appends
// one entry per room after it, so entry k of every list belongs to the k-th room read
// (k from 1). A RoomTable lives only for the one action that made it.
#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

struct RoomTable {
    QStringList 入住性别{QString()};
    QStringList 宿舍号{QString()};
    QList<qint32> 可住人数{0};
    QList<qint32> 已住人数{0};
    QStringList 宿舍设施{QString()};
    QStringList 宿舍电话{QString()};
    QStringList 网线端口{QString()};

    // How many rooms were gathered after the default entry.
    qsizetype roomCount() const { return 宿舍号.size() - 1; }

    // Appends the current row of a 宿舍信息 record set as one more room. The texts are read
    // first, then the two counts. A file of the wrong form throws SchemaMismatch before
    // anything is appended, so the lists always stay equally long.
    void appendCurrentRow(const RecordSet &rs)
    {
        const QString number = rs.text(QStringLiteral("宿舍号"));
        const QString gender = rs.text(QStringLiteral("入住性别"));
        const QString facilities = rs.text(QStringLiteral("宿舍设施"));
        const QString telephone = rs.text(QStringLiteral("宿舍电话"));
        const QString port = rs.text(QStringLiteral("网线端口"));
        const qint32 capacity = rs.integer(QStringLiteral("可住人数"));
        const qint32 occupancy = rs.integer(QStringLiteral("已住人数"));
        入住性别.append(gender);
        宿舍号.append(number);
        可住人数.append(capacity);
        已住人数.append(occupancy);
        宿舍设施.append(facilities);
        宿舍电话.append(telephone);
        网线端口.append(port);
    }
};
