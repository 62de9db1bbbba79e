#pragma once
// The numbers of the data management page: how the rooms are used, split by the gender they are
// for, and how many residents each department has; and the check of the stored room counts
// against the residents. Widget-free; each reads with a few statements on an open connection.
//
// A file of the wrong form (a count that is not a number, a missing column) gives Cause::WrongForm.
#include "data/Database.h"
#include "data/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DataOverview {

struct Beds {
    QString gender; // "男", "女", or "" for rooms with any other or no gender
    qint64 rooms = 0;
    qint64 beds = 0;     // sum of 可住人数
    qint64 occupied = 0; // sum of 已住人数
    qint64 free = 0;     // sum of the free beds of each room (an over-full room has none)
    qint64 emptyRooms = 0;
    qint64 fullRooms = 0;
    qint64 overfullRooms = 0;

    // Beds taken, as a share of all beds: the over-full rooms' extra residents take none.
    qint64 taken() const { return beds - free; }
    void add(const Beds &other);
};

struct Department {
    QString name;
    qint64 residents = 0;
};

struct Overview {
    // Always three entries, in this order: 男, 女, not set; then the sum of all three.
    QList<Beds> byGender;
    Beds total;
    qint64 residents = 0;
    QList<Department> departments; // largest first
};

// Expects db open.
Result<Overview> read(Database &db);

struct WrongCount {
    QString roomNo;
    qint64 stored = 0;
    qint64 actual = 0;
};
struct Homeless {
    QString studentNo, name, roomNo;
};
struct CountCheck {
    QList<WrongCount> rooms;
    QList<Homeless> residents;
};

// Expects db open. Every room whose 已住人数 differs from its residents, and every resident whose
// 宿舍号 names no room, as one moment left them: read in one read transaction.
Result<CountCheck> check(Database &db);

// Expects db open. In one write transaction, sets each of these rooms' 已住人数 to the number of
// residents naming it at that moment, and gives the check of every room as it then stands.
// Nothing changes on failure, and no check is given.
Result<CountCheck> correct(Database &db, const QStringList &rooms);

} // namespace DataOverview
