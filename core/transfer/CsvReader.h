#pragma once
// Comma-separated files as spreadsheets save them: RFC 4180 records (quoted fields may hold
// commas, doubled quotes and line breaks; lines end in CR LF, LF or CR), in UTF-8 with or without
// a byte-order mark, or in GB18030, the encoding Excel on a Chinese Windows saves in.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// The records of a text, each a list of its fields, in order. A record without any text (an
// empty line) is one empty field.
QList<QStringList> parse(const QString &text);

QString encodingName(Encoding encoding);

} // namespace Csv
