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
// The residents are read once for the whole list and grouped by their room number; each
// distinct listed number is then looked up once: one without a wildcard among the substrings of
// the groups' numbers of its own length (a hash look-up per substring), one with a wildcard by
// LIKE's rules against every group. A room's members are its groups' residents in stored order.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace MemberLists {

// The residents read for the member texts, packed in one buffer: per resident its room number
// with ASCII letters folded (never a room number the database holds as NULL: such a resident is
// in no room), its name, and its place in the table (its rowid: earlier rows have smaller ones).
class Residents {
public:
    void add(qint64 storedOrder, QStringView roomNo, QStringView name);
    size_t size() const { return m_entries.size(); }
    QStringView foldedRoomNo(size_t i) const { return QStringView(m_text).mid(m_entries[i].from, m_entries[i].roomLength); }
    QStringView name(size_t i) const
    {
        const Entry &e = m_entries[i];
        return QStringView(m_text).mid(e.from + e.roomLength, e.nameLength);
    }
    qint64 storedOrder(size_t i) const { return m_entries[i].storedOrder; }

private:
    struct Entry {
        qint64 storedOrder;
        qsizetype from, roomLength, nameLength;
    };
    QString m_text;
    std::vector<Entry> m_entries;
};

// Whether text matches pattern as the database's LIKE without an escape character matches it.
bool likeMatches(const QString &text, const QString &pattern);

// The member text of every room number, in the order of roomNumbers.
QStringList memberTexts(const std::vector<QStringView> &roomNumbers, const Residents &residents);

} // namespace MemberLists
