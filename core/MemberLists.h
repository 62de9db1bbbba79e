#pragma once
// The member text of each listed room: the names of every resident whose room number contains
// the room's number, each name followed by one ",", in the order the residents are stored: the
// order a search of the residents by that room number gives. The residents may be read in
// another order (an index on their room number is read in its own order), so each carries its
// place in the table. "Contains" is the database's LIKE '%number%': ASCII letters match without
// regard to case, every other character exactly, and a "%" or "_" in a room number acts as a
// wildcard (any run of characters, any one character). A room number too long to be a LIKE
// pattern finds no one.
//
// The residents are read once for the whole list; each room's members are then found through
// the substrings of the residents' room numbers instead of one scan of all residents per room.
#include <QString>
#include <QStringList>
#include <vector>

namespace MemberLists {

struct Resident {
    QString roomNo; // never a room number the database holds as NULL: such a resident is in no room
    QString name;
    qint64 storedOrder = 0; // the row's place in the table (its rowid): earlier rows have smaller ones
};

// Whether text matches pattern as the database's LIKE without an escape character matches it.
bool likeMatches(const QString &text, const QString &pattern);

// The member text of every room number, in the order of roomNumbers.
QStringList memberTexts(const QStringList &roomNumbers, const std::vector<Resident> &residents);

} // namespace MemberLists
