#include "core/transfer/CsvReader.h"

#include <QStringDecoder>

namespace Csv {

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Auto:
        return QStringLiteral("自动识别");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Gb18030:
        return QStringLiteral("GB18030");
    }
    return QString();
}

Decoded decode(const QByteArray &bytes, Encoding wanted)
{
    Decoded out;
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool hasBom = bytes.startsWith(bom);
    if (wanted == Encoding::Auto) {
        if (hasBom) {
            wanted = Encoding::Utf8;
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = utf8.decode(bytes);
            if (!utf8.hasError()) {
                out.text = std::move(text);
                out.used = Encoding::Utf8;
                return out;
            }
            wanted = Encoding::Gb18030;
        }
    }
    out.used = wanted;
    if (wanted == Encoding::Utf8) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out.text = utf8.decode(hasBom ? bytes.mid(bom.size()) : bytes);
        return out;
    }
    QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb.isValid()) {
        out.cause = QStringLiteral("本机不支持 GB18030 编码");
        return out;
    }
    out.text = gb.decode(bytes);
    return out;
}

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;   // inside a quoted field
    bool anything = false; // the current record has begun
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            anything = true;
        } else if (c == u',') {
            record << field;
            field.clear();
            anything = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            anything = false;
        } else {
            field += c;
            anything = true;
        }
    }
    if (anything || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

} // namespace Csv
