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
    // A field's text is taken in runs (up to the next separator, or the next quote inside quotes)
    // rather than a character at a time: a file of thousands of rows is read in a few steps a
    // field.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool anything = false; // the current record has begun
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype i = 0;
    const auto runUntil = [&](qsizetype from, auto stop) {
        while (from < n && !stop(all[from]))
            ++from;
        return from;
    };
    while (i < n) {
        const QChar c = all[i];
        if (c == u'"' && field.isEmpty()) {
            // A quoted part: up to the closing quote, a doubled quote standing for one quote.
            anything = true;
            ++i;
            for (;;) {
                const qsizetype quote = runUntil(i, [](QChar x) { return x == u'"'; });
                field += all.sliced(i, quote - i);
                if (quote + 1 < n && all[quote + 1] == u'"') {
                    field += u'"';
                    i = quote + 2;
                    continue;
                }
                i = quote + 1; // past the closing quote, or the end of a quote left open
                break;
            }
        } else if (c == u',') {
            record << field;
            field.clear();
            anything = true;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            i += c == u'\r' && i + 1 < n && all[i + 1] == u'\n' ? 2 : 1;
            record << field;
            records << record;
            record.clear();
            field.clear();
            anything = false;
        } else {
            // Plain text, a quote in it taken as it is, up to the next separator.
            const qsizetype end = runUntil(i, [](QChar x) { return x == u',' || x == u'\r' || x == u'\n'; });
            field += all.sliced(i, end - i);
            anything = true;
            i = end;
        }
    }
    if (anything || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

} // namespace Csv
