#include "core/transfer/CsvReader.h"

#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <optional>

namespace Csv {

#ifdef Q_OS_WIN
namespace {
// The bytes decoded by Windows' own converter for a code page; none when it cannot.
std::optional<QString> fromWindowsCodePage(unsigned codePage, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int units = MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    QString text(units, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), reinterpret_cast<wchar_t *>(text.data()), units);
    return text;
}
} // namespace
#endif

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
#ifdef Q_OS_WIN
        // Qt built without ICU converts the Unicode forms only; Windows itself reads GB18030 as
        // its code page 54936, or at least its GBK part (code page 936, what a Chinese desk's
        // programs save) where that one is missing.
        for (const unsigned codePage : {54936u, 936u}) {
            if (std::optional<QString> text = fromWindowsCodePage(codePage, bytes)) {
                out.text = std::move(*text);
                return out;
            }
        }
#endif
        out.cause = QStringLiteral("本机不支持 GB18030 编码");
        return out;
    }
    out.text = gb.decode(bytes);
    return out;
}

Records::Records(QStringView text, qsizetype maxFields, qsizetype maxLength)
    : m_all(text)
    , m_maxFields(maxFields)
    , m_maxLength(maxLength)
{
}

bool Records::next(QStringList &record)
{
    // A field's text is taken in runs (up to the next separator, or the next quote inside quotes)
    // rather than a character at a time: a file of thousands of rows is read in a few steps a
    // field.
    record.clear();
    const QStringView all = m_all;
    const qsizetype n = all.size();
    qsizetype i = m_at;
    if (i >= n || m_tooLong)
        return false;
    QString field;
    const auto runUntil = [&](qsizetype from, auto stop) {
        while (from < n && !stop(all[from]))
            ++from;
        return from;
    };
    // A piece of the field, unless the field grows too long with it.
    const auto take = [&](qsizetype from, qsizetype count) {
        if (field.size() + count > m_maxLength) {
            m_tooLong = true;
            return false;
        }
        field += all.sliced(from, count);
        return true;
    };
    const auto endField = [&] {
        if (record.size() < m_maxFields)
            record << field;
        else if (!field.isEmpty())
            m_wide = true;
        field.clear();
    };
    while (i < n) {
        const QChar c = all[i];
        if (c == u'"' && field.isEmpty()) {
            // A quoted part: up to the closing quote, a doubled quote standing for one quote.
            ++i;
            for (;;) {
                const qsizetype quote = runUntil(i, [](QChar x) { return x == u'"'; });
                if (!take(i, quote - i))
                    return false;
                if (quote + 1 < n && all[quote + 1] == u'"') {
                    field += u'"';
                    i = quote + 2;
                    continue;
                }
                i = quote + 1; // past the closing quote, or the end of a quote left open
                break;
            }
        } else if (c == u',') {
            endField();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            i += c == u'\r' && i + 1 < n && all[i + 1] == u'\n' ? 2 : 1;
            endField();
            m_at = i;
            return true;
        } else {
            // Plain text, a quote in it taken as it is, up to the next separator.
            const qsizetype end = runUntil(i, [](QChar x) { return x == u',' || x == u'\r' || x == u'\n'; });
            if (!take(i, end - i))
                return false;
            i = end;
        }
    }
    endField();
    m_at = n;
    return true;
}

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> records;
    Records reader(text);
    QStringList record;
    while (reader.next(record))
        records << record;
    return records;
}

} // namespace Csv
