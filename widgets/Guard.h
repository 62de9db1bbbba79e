#pragma once
// Runs one handler so that a database file of the wrong form stops it cleanly: any open
// transaction is rolled back, the connection is closed, and the user is told.
#include "widgets/Messages.h"
#include "data/Database.h"

class QWidget;

inline const QString kSchemaMismatchMessage =
    QStringLiteral("数据库文件的格式不正确,操作已取消,数据未作任何修改。");

template <typename Body>
void guarded(QWidget *parent, Database &db, Body &&body)
{
    try {
        body();
    } catch (const SchemaMismatch &) {
        db.close();
        Messages::show(parent, kSchemaMismatchMessage);
    }
}
