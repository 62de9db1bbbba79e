#pragma once
// Comma-separated files as spreadsheets save them: RFC 4180 records (quoted fields may hold
// commas, doubled quotes and line breaks; lines end in CR LF, LF or CR), in UTF-8 with or without
// a byte-order mark, or in GB18030, the encoding Excel on a Chinese Windows saves in.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>

namespace Csv {

enum class Encoding { Auto, Utf8, Gb18030 };

struct Decoded {
    QString text;
    Encoding used = Encoding::Utf8;
    QString cause; // empty when decoded
};

// Auto: a UTF-8 byte-order mark, or bytes that are valid UTF-8 throughout, read as UTF-8;
// anything else as GB18030. A byte-order mark is never part of the text.
Decoded decode(const QByteArray &bytes, Encoding wanted);

// The records of a text, one at a time, each a list of its fields. A record without any text
// (an empty line) is one empty field. Fields past maxFields are not kept (a line of a million
// commas costs nothing); wide() tells whether one of them held text. A field longer than
// maxLength ends the reading: tooLong() tells.
class Records {
public:
    explicit Records(QStringView text, qsizetype maxFields = std::numeric_limits<qsizetype>::max(),
                     qsizetype maxLength = std::numeric_limits<qsizetype>::max());
    // The next record into `record`; false after the last, or after a field too long.
    bool next(QStringList &record);
    bool wide() const { return m_wide; }
    bool tooLong() const { return m_tooLong; }

private:
    QStringView m_all;
    qsizetype m_at = 0;
    qsizetype m_maxFields;
    qsizetype m_maxLength;
    bool m_wide = false;
    bool m_tooLong = false;
};

// Every record of a text, in order.
QList<QStringList> parse(const QString &text);

QString encodingName(Encoding encoding);

} // namespace Csv
