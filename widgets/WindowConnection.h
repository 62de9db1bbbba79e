#pragma once
// The database connection a window of its own carries (外部数据库1), as the confirmation window
// does: opened only while one of its actions works, and telling the user through that window
// when the server cannot be reached.
#include "data/Database.h"
#include "widgets/Messages.h"

#include <QWidget>

inline Database *ownConnection(QWidget *window)
{
    auto *db = new Database(window);
    db->setObjectName(QStringLiteral("外部数据库1"));
    QObject::connect(db, &Database::connectionProblem, window, [window](const QString &text) { Messages::show(window, text); });
    return db;
}
