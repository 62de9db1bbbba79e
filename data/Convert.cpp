/*
 * Converts between typed text and numbers. toInt32 reads leading digits leniently,
 * typedWholeNumber accepts only a whole signed number within given bounds, and Number, filled by
 * toNumber and printed by toText, carries a database value as either an integer or a double. Every
 * narrowing to 32 bits goes through the same limits, so a value out of range is held at the limit
 * instead of wrapping.
 */
#include "data/Convert.h"

#include <cmath>
#include <limits>

namespace Convert {

namespace {
constexpr qint64 kMin = std::numeric_limits<qint32>::min();
constexpr qint64 kMax = std::numeric_limits<qint32>::max();

bool isBlank(QChar c)
{
    // The blanks a C-style conversion skips: space, tab, line feed, vertical tab, form feed, return.
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}
} // namespace

qint32 clamp32(qint64 v)
{
    return qint32(v < kMin ? kMin : (v > kMax ? kMax : v));
}

qint32 toInt32(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            break;
        // The magnitude stops growing once it passes kMax + 1, which is already beyond any 32-bit
        // value of either sign, so extra digits cannot overflow 64 bits. "-2147483648" keeps
        // 2147483648 and negates it exactly; "99999999999" stops past the limit and clamps to
        // 2147483647.
        if (magnitude <= kMax + 1)
            magnitude = magnitude * 10 + (u - u'0');
    }
    return clamp32(negative ? -magnitude : magnitude);
}

bool typedWholeNumber(const QString &text, qint64 min, qint64 max, qint64 &out)
{
    QString ascii = text.trimmed();
    for (QChar &c : ascii) {
        const char16_t u = c.unicode();
        // U+FF10 to U+FF19 are the full-width digits, mapped to ASCII by their offset; U+FF0D and
        // U+FF0B are the full-width minus and plus.
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0D)
            c = u'-';
        else if (u == 0xFF0B)
            c = u'+';
    }
    qsizetype i = 0;
    if (!ascii.isEmpty() && (ascii.front() == u'+' || ascii.front() == u'-'))
        i = 1;
    // An empty text or a lone sign has no digit left and is refused.
    if (i >= ascii.size())
        return false;
    for (qsizetype k = i; k < ascii.size(); ++k) {
        if (ascii.at(k) < u'0' || ascii.at(k) > u'9')
            return false;
    }
    // toLongLong still catches a run of digits too long for 64 bits, which sets ok to false.
    bool ok = false;
    const qint64 value = ascii.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return false;
    out = value;
    return true;
}

qint32 Number::toInt32() const
{
    if (whole)
        return clamp32(integer);
    if (std::isnan(real))
        return 0;
    const double t = std::trunc(real);
    // The comparison is made in double before the cast, because a double outside the 32-bit range
    // cannot be cast. NaN is handled first because it fails every comparison.
    if (t <= double(kMin))
        return qint32(kMin);
    if (t >= double(kMax))
        return qint32(kMax);
    return qint32(t);
}

bool toNumber(const QVariant &value, Number &out)
{
    switch (value.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out = Number{true, value.toLongLong(), 0.0};
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // An unsigned value above the largest signed 64-bit value is held at that maximum.
        out = Number{true, u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u), 0.0};
        return true;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        out = Number{false, 0, value.toDouble()};
        return true;
    default:
        return false;
    }
}

QString toText(const QVariant &value)
{
    Number n;
    if (toNumber(value, n)) {
        if (n.whole)
            return QString::number(n.integer);
        // A whole double below 9e15 is printed without a fraction, so 3.0 gives "3". Other values
        // use 15 significant digits, so 2.5 gives "2.5".
        if (n.real == std::trunc(n.real) && std::fabs(n.real) < 9.0e15)
            return QString::number(qint64(n.real));
        return QString::number(n.real, 'g', 15);
    }
    return value.toString();
}

} // namespace Convert
