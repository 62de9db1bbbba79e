#pragma once
// A department's majors are stored in one text: each name followed by one "|", in the order
// they were added ("A|B|"). These are the only rules that read or change that text.
#include <QString>
#include <QStringList>

namespace MajorList {

// The pieces of the text that end at a "|", in order; the rest after the last "|" is no major.
QStringList read(const QString &stored);

// The stored text with one more major at its end. The name is taken as given.
QString add(const QString &stored, const QString &major);

// The stored text without the first entry whose whole name equals the major; unchanged when
// no entry matches. A longer major that merely ends in the name is never cut.
QString remove(const QString &stored, const QString &major);

} // namespace MajorList
