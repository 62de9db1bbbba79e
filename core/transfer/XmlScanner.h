#pragma once
// The elements of a workbook's big parts (its sheets, its shared strings) read straight from their
// UTF-8 bytes, a piece at a time: start and end tags with their local names and attributes, and
// the text between them with its entities resolved. It knows only what those parts hold, and
// is many times quicker there than a general XML reader, which matters for the reading limits:
// a file is refused within a second or two even when it is made to be read to its last byte.
//
// No token may be longer than the given length: the scanner never holds more than that and a
// piece of the file. A part that ends with elements open, or closes more than it opened, is
// broken; so is one with a document type declaration (the way to entities that expand without
// bound).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class XmlScanner {
public:
    enum class Token { Start, End, Text, Finished, Broken, TooLong };

    // read(buffer, size) gives up to size bytes of the part, 0 at its end, -1 on an error.
    using Read = std::function<qint64(char *buffer, qint64 size)>;
    XmlScanner(Read read, qsizetype longestToken);

    Token next();

    // Of a Start or End: the name without its prefix ("c" for <x:c>).
    QByteArrayView name() const { return m_name; }
    // Of a Start: whether it ends itself (<c r="A1"/>), and the value of an attribute (empty when
    // it has none), its entities resolved.
    bool empty() const { return m_empty; }
    QString attribute(QByteArrayView name) const;
    // The attribute's value as written, for values that hold no entity (numbers, references).
    QByteArrayView rawAttribute(QByteArrayView name) const;
    // Of a Text: the text, its entities resolved. A run of blanks may come as several Texts.
    QString text() const;
    qsizetype textBytes() const { return m_text.size(); }

private:
    // Makes sure the buffer holds `bytes` bytes from the current place; false at the part's end.
    bool have(qsizetype bytes);
    // The index of `what` at or after `from` (the buffer filled on as needed), -1 when the part
    // ends first or the token would grow past the longest.
    qsizetype find(QByteArrayView what, qsizetype from);
    Token tag(qsizetype end);

    Read m_read;
    qsizetype m_longest;
    QByteArray m_buffer;
    qsizetype m_at = 0;   // the current place in the buffer
    bool m_ended = false; // the part has no more bytes
    bool m_failed = false;
    bool m_tooLong = false;
    QByteArrayView m_name;
    QByteArrayView m_attributes;
    QByteArrayView m_text;
    bool m_empty = false;
    bool m_cdata = false;
    int m_depth = 0;       // elements open; the part ends whole only with none
    bool m_rooted = false; // an element was read
};

// A text of a workbook with its entities (&lt; &amp; &#20013; ...) resolved.
QString xmlText(QByteArrayView raw);
