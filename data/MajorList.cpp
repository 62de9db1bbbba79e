#include "data/MajorList.h"

namespace MajorList {

QStringList read(const QString &stored)
{
    QStringList majors;
    qsizetype start = 0;
    for (qsizetype bar = stored.indexOf(u'|'); bar >= 0; bar = stored.indexOf(u'|', start)) {
        majors << stored.mid(start, bar - start);
        start = bar + 1;
    }
    return majors;
}

QString add(const QString &stored, const QString &major)
{
    return stored + major + u'|';
}

QString remove(const QString &stored, const QString &major)
{
    const QString entry = major + u'|';
    // Entries start at the head of the text or right after a "|"; only such a place can hold
    // a whole entry, so a match found anywhere else is skipped.
    for (qsizetype at = stored.indexOf(entry); at >= 0; at = stored.indexOf(entry, at + 1)) {
        if (at == 0 || stored.at(at - 1) == u'|')
            return stored.left(at) + stored.mid(at + entry.size());
    }
    return stored;
}

} // namespace MajorList
