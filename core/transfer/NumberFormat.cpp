/*
 * Turns the number texts a spreadsheet stores into the text their number format shows, and reads
 * day counts as dates. A number text is parsed exactly into decimal digits and an exponent
 * (Decimal), so rounding and digit placement work on digit strings rather than on doubles. A
 * format code is split into sections at semicolons and each section into tokens. Format parses its
 * code once; show then picks the section for the number's sign and hands it to showDate, which
 * turns the day count into a Moment, or to showDigits, which fills the digit marks from a Rounded
 * value. Codes it cannot show (conditions, scientific notation, fractions) fall back to the
 * General form of generalOf.
 */
#include "core/transfer/NumberFormat.h"

#include <QDate>
#include <QList>

#include <cmath>
#include <optional>

namespace NumberFormat {

// The pieces of a format code; named (not anonymous) as a format's private state holds them.
namespace Code {

// ------------------------------------------------------------------ numbers as digits

// A number as the file writes it, exactly: digits × 10^exponent.
struct Decimal {
    bool negative = false;
    QString digits; // without leading zeros; empty for zero
    int exponent = 0;
    // Records only that an exponent appeared: generalOf uses it to keep a huge whole number in
    // scientific form, and lostDigits uses it to flag the value.
    bool written = false; // the file wrote an exponent (1.5E+20)

    // Zero has no digits, whatever sign or exponent its text had, because parseDecimal clears
    // both. For integerDigits, 1234.5 is digits 12345 with exponent -1, so 4 digits stand before
    // the point; 0.05 gives 0.
    bool isZero() const { return digits.isEmpty(); }
    // Digits before the decimal point.
    int integerDigits() const { return digits.isEmpty() ? 0 : std::max(0, int(digits.size()) + exponent); }
};

// Reads an optional sign, digits with at most one point, and an optional E exponent that must run
// to the end. Any other character, no digit at all, more than 400 digits or an exponent beyond
// ±400 gives nullopt. Example: "1.50" reads digits 150 with the point after one digit, so the
// exponent is 0 - 2 = -2; dropping the trailing zero leaves 15 × 10^-1.
std::optional<Decimal> parseDecimal(QStringView text)
{
    text = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        d.negative = text[i++] == u'-';
    QString digits;
    int pointAt = -1;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            // No spreadsheet writes hundreds of digits; the limit keeps the work small.
            if (digits.size() >= 400)
                return std::nullopt;
            digits += c;
            any = true;
        } else if (c == u'.' && pointAt < 0) {
            pointAt = int(digits.size());
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        bool ok = false;
        // toInt takes the whole rest of the text, so anything after the exponent's digits makes ok
        // false.
        exponent = text.sliced(i + 1).toInt(&ok);
        if (!ok || exponent > 400 || exponent < -400)
            return std::nullopt;
        d.written = true;
        i = text.size();
    }
    if (i != text.size())
        return std::nullopt;
    // Each digit after the point lowers the exponent by one: 2.5E+3 is digits 25 with exponent 3 -
    // 1 = 2.
    d.exponent = exponent - (pointAt < 0 ? 0 : int(digits.size()) - pointAt);
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    digits.remove(0, lead);
    // Trailing zeros move into the exponent, so a number has one form: 1500 and 1.5E3 both become
    // digits 15 with exponent 2.
    while (!digits.isEmpty() && digits.endsWith(u'0')) {
        digits.chop(1);
        ++d.exponent;
    }
    d.digits = digits;
    // Zero loses its sign, so -0 shows as 0.
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

// Adds one to a string of digits.
QString incremented(QString digits)
{
    // Carries from the right: 129 gives 130. 99 runs out of digits and gets a leading 1, giving
    // 100. An empty string gives 1.
    qsizetype i = digits.size() - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return u'1' + digits;
}

// The number rounded (half away from zero) to `places` decimals, as the digits of its integer
// part (no leading zeros; empty for zero) and exactly `places` fraction digits.
struct Rounded {
    QString integer;
    QString fraction;
};

Rounded rounded(const Decimal &d, int places)
{
    // The number times 10^places as a whole number of digits.
    QString whole;
    // shift is how far the digits move left to become the scaled whole number. Example: 1.25 to
    // one place is digits 125, exponent -2, shift -1. One digit is cut, leaving 12, and the cut 5
    // rounds it up to 13.
    const int shift = d.exponent + places;
    if (d.digits.isEmpty()) {
        whole.clear();
    } else if (shift >= 0) {
        whole = d.digits + QString(shift, u'0');
    } else {
        const qsizetype cut = -shift;
        // More digits to cut than there are means the first cut digit is an implied leading zero,
        // so the number rounds to zero.
        if (cut > d.digits.size()) {
            whole.clear();
        } else {
            whole = d.digits.left(d.digits.size() - cut);
            if (d.digits[d.digits.size() - cut] >= u'5')
                whole = incremented(whole);
        }
    }
    // Padding to places + 1 digits leaves at least one digit before the split. The integer's
    // leading zeros are then stripped, so 0.05 to one place gives an empty integer and fraction 1.
    if (whole.size() < places + 1)
        whole = QString(places + 1 - whole.size(), u'0') + whole;
    Rounded r;
    r.integer = whole.left(whole.size() - places);
    r.fraction = whole.right(places);
    qsizetype lead = 0;
    while (lead < r.integer.size() && r.integer[lead] == u'0')
        ++lead;
    r.integer.remove(0, lead);
    return r;
}

// True when nothing but zeros would show. showDigits then drops the minus, so -0.004 in 0.00 shows
// 0.00, not -0.00.
bool roundsToZero(const Rounded &r)
{
    return r.integer.isEmpty() && std::all_of(r.fraction.cbegin(), r.fraction.cend(), [](QChar c) { return c == u'0'; });
}

// The digits rounded to `significant` digits (half away from zero), with the new exponent.
Decimal toSignificant(Decimal d, int significant)
{
    // A number with no more digits than asked is kept as it is.
    if (d.digits.size() <= significant)
        return d;
    const qsizetype cut = d.digits.size() - significant;
    QString kept = d.digits.left(significant);
    // Only the first cut digit decides the rounding. It rounds half away from zero, because the
    // sign is kept apart from the digits.
    const bool up = d.digits[significant] >= u'5';
    d.exponent += int(cut);
    if (up) {
        const qsizetype before = kept.size();
        kept = incremented(kept);
        // Example: 9996 to three digits keeps 999 with exponent 1. Rounding up gives 1000, and
        // dropping one digit gives 100 with exponent 2. The trailing zeros then leave 1 with
        // exponent 4.
        if (kept.size() > before) { // 999 became 1000
            kept.chop(1);
            ++d.exponent;
        }
    }
    while (!kept.isEmpty() && kept.endsWith(u'0')) {
        kept.chop(1);
        ++d.exponent;
    }
    d.digits = kept;
    return d;
}

// Writes at most 15 significant digits as d.ddd with a signed exponent of at least two digits.
// Digits 15 with exponent 19 give power 1 + 19 = 20, so 1.5E+20; 0.00001 gives 1E-05.
QString scientific(const Decimal &d)
{
    const Decimal s = toSignificant(d, 15);
    const int power = int(s.digits.size()) - 1 + s.exponent;
    QString mantissa = s.digits.left(1);
    if (s.digits.size() > 1)
        mantissa += u'.' + s.digits.mid(1);
    return (s.negative ? QStringLiteral("-") : QString()) + mantissa + (power < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
        + QStringLiteral("%1").arg(std::abs(power), 2, 10, QChar(u'0'));
}

QString generalOf(const Decimal &d)
{
    // Whole numbers keep every digit and fractions are cut to 15 significant digits. Only huge
    // whole numbers that were written with an exponent, and very small fractions, use scientific
    // form.
    if (d.isZero())
        return QStringLiteral("0");
    const QString sign = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent >= 0) {
        // A whole number: its digits as written, however many; a huge one the file wrote with an
        // exponent keeps that form.
        if (d.written && d.integerDigits() > 15)
            return scientific(d);
        return sign + d.digits + QString(d.exponent, u'0');
    }
    // Example: 12.5 is digits 125, exponent -1, magnitude 2, and shows as 12.5. 0.0012 is digits
    // 12, exponent -4, magnitude -2, and shows as 0.0012.
    const Decimal s = toSignificant(d, 15);
    const int magnitude = int(s.digits.size()) + s.exponent; // digits before the point
    // 1E-10 is digits 1 with exponent -10, so its magnitude is -9 and it goes to scientific form
    // rather than a long run of zeros.
    if (magnitude < -8)
        return scientific(s);
    // Rounding to 15 digits can make a fraction whole: 0.9999999999999999 becomes digits 1 with
    // exponent 0 and shows as 1.
    if (s.exponent >= 0)
        return sign + s.digits + QString(s.exponent, u'0');
    if (magnitude <= 0)
        return sign + QStringLiteral("0.") + QString(-magnitude, u'0') + s.digits;
    return sign + s.digits.left(magnitude) + u'.' + s.digits.mid(magnitude);
}

// ------------------------------------------------------------------ format codes

enum class Kind {
    Literal,
    Zero,   // 0
    Hash,   // #
    Space,  // ?
    Point,
    Comma,
    Percent,
    General,
    At,     // @
    Year,
    // Stands for an m run until parseSection's second pass decides, from the nearest date marks
    // around it, whether it is Month or Minute.
    MonthOrMinute,
    Month,
    Minute,
    Day,
    Hour,
    Second,
    SubSecond, // .0, .00 after seconds
    AmPm,
    Unsupported, // scientific, fractions
};

// width is the run's length (yyyy is 4, mmm is 3), or the count of fraction zeros for SubSecond.
// Digit marks and literals leave it at 1.
struct Token {
    Token(Kind k = Kind::Literal, QString t = QString(), int w = 1, bool e = false)
        : kind(k)
        , text(std::move(t))
        , width(w)
        , elapsed(e)
    {
    }
    Kind kind;
    QString text; // a literal's text; AM/PM: the code written ("AM/PM", "A/P", "上午/下午")
    int width;
    bool elapsed; // [h], [mm], [ss]
};

struct Section {
    QList<Token> tokens;
    // date is set when any date mark is present, and condition when a bracket holds a comparison.
    // Format's constructor uses both to choose how numbers are shown.
    bool date = false;
    bool condition = false;
    bool chinese = false; // month and day names in Chinese
};

bool isDigitToken(Kind k)
{
    return k == Kind::Zero || k == Kind::Hash || k == Kind::Space;
}

bool isDateToken(Kind k)
{
    return k == Kind::Year || k == Kind::MonthOrMinute || k == Kind::Month || k == Kind::Minute || k == Kind::Day
        || k == Kind::Hour || k == Kind::Second;
}

// Reads one section left to right into tokens. If it found any date mark, it rewrites the tokens
// for dates in a second pass.
Section parseSection(QStringView code)
{
    Section s;
    // Literal text joins the previous literal token when there is one, so a\b stays one token.
    const auto literal = [&s](const QString &text) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Kind::Literal)
            s.tokens.last().text += text;
        else
            s.tokens.append(Token{Kind::Literal, text});
    };
    // Counts the characters from i that equal lower, ignoring case: for "YYmm" at 0 it gives 2.
    const auto run = [&code](qsizetype i, QChar lower) {
        qsizetype n = 0;
        while (i + n < code.size() && code[i + n].toLower() == lower)
            ++n;
        return n;
    };
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        // An unclosed quote takes the rest of the code as literal text.
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            literal(code.sliced(i + 1, (end < 0 ? code.size() : end) - i - 1).toString());
            i = end < 0 ? code.size() : end + 1;
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                literal(code[i + 1]);
            i += 2;
        } else if (c == u'_') {
            literal(QStringLiteral(" "));
            i += 2;
        } else if (c == u'*') {
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QStringView inside = code.sliced(i + 1, (end < 0 ? code.size() : end) - i - 1);
            i = end < 0 ? code.size() : end + 1;
            const QString lowered = inside.toString().toLower();
            // A bracket of only h, only m or only s letters is an elapsed unit counted across
            // days, such as [h] or [mm]. Its width is the letter count.
            if (!lowered.isEmpty() && (lowered.count(u'h') == lowered.size() || lowered.count(u'm') == lowered.size()
                                       || lowered.count(u's') == lowered.size())) {
                const Kind kind = lowered[0] == u'h' ? Kind::Hour : lowered[0] == u'm' ? Kind::Minute : Kind::Second;
                s.tokens.append(Token{kind, QString(), int(lowered.size()), true});
            } else if (lowered.startsWith(u'$')) {
                const qsizetype dash = inside.indexOf(u'-');
                literal(inside.sliced(1, (dash < 0 ? inside.size() : dash) - 1).toString());
                const QString locale = dash < 0 ? QString() : lowered.mid(dash + 1);
                if (locale.endsWith(QStringLiteral("804")) || locale.endsWith(QStringLiteral("404")) || locale.startsWith(QStringLiteral("zh")))
                    s.chinese = true;
            } else if (lowered.startsWith(u'<') || lowered.startsWith(u'>') || lowered.startsWith(u'=')) {
                s.condition = true;
            }
            // Colours, number systems ([DBNum1]) and other brackets change no digit.
        } else if (code.sliced(i).startsWith(QStringLiteral("General"), Qt::CaseInsensitive)) {
            s.tokens.append(Token{Kind::General});
            i += 7;
        } else if (code.sliced(i).startsWith(QStringLiteral("AM/PM"), Qt::CaseInsensitive)) {
            s.tokens.append(Token{Kind::AmPm, QStringLiteral("AM/PM")});
            i += 5;
        } else if (code.sliced(i).startsWith(QStringLiteral("A/P"), Qt::CaseInsensitive)) {
            // Keeps the letters' case as written, so showDate writes a/p or A/P to match.
            s.tokens.append(Token{Kind::AmPm, code.sliced(i, 3).toString()});
            i += 3;
        } else if (code.sliced(i).startsWith(QStringLiteral("上午/下午"))) {
            s.tokens.append(Token{Kind::AmPm, QStringLiteral("上午/下午")});
            i += 5;
        } else if ((lower == u'e') && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            s.tokens.append(Token{Kind::Unsupported});
            i += 2;
        } else if (lower == u'y' || lower == u'e' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            const qsizetype n = run(i, lower);
            const Kind kind = lower == u'y' || lower == u'e' ? Kind::Year
                : lower == u'm'                          ? Kind::MonthOrMinute
                : lower == u'd'                          ? Kind::Day
                : lower == u'h'                          ? Kind::Hour
                                                         : Kind::Second;
            s.tokens.append(Token{kind, QString(), lower == u'e' ? 4 : int(n)});
            i += n;
        } else if (lower == u'g' || lower == u'b') {
            i += run(i, lower); // era and calendar marks
        } else if (c == u'0' || c == u'#' || c == u'?') {
            s.tokens.append(Token{c == u'0' ? Kind::Zero : c == u'#' ? Kind::Hash : Kind::Space});
            ++i;
        } else if (c == u'.') {
            s.tokens.append(Token{Kind::Point, QStringLiteral(".")});
            ++i;
        } else if (c == u',') {
            s.tokens.append(Token{Kind::Comma, QStringLiteral(",")});
            ++i;
        } else if (c == u'%') {
            s.tokens.append(Token{Kind::Percent});
            ++i;
        } else if (c == u'@') {
            s.tokens.append(Token{Kind::At});
            ++i;
        } else if (c == u'/' && i + 1 < code.size() && (code[i + 1] == u'?' || code[i + 1] == u'#' || code[i + 1].isDigit())) {
            s.tokens.append(Token{Kind::Unsupported}); // a fraction
            ++i;
        } else {
            literal(c);
            ++i;
        }
    }
    for (const Token &t : s.tokens)
        s.date = s.date || isDateToken(t.kind);
    if (!s.date)
        return s;
    // In a date: "m" after an hour or before a second is minutes, otherwise the month; ".0" after
    // seconds is a part of a second; digit marks are literal digits.
    QList<Token> out;
    for (qsizetype k = 0; k < s.tokens.size(); ++k) {
        Token t = s.tokens[k];
        // Only the nearest date mark on each side counts. In h:mm the one before is an hour, and
        // in mm:ss the one after is a second, so both are minutes; in yyyy/m/d neither holds, so m
        // is the month.
        if (t.kind == Kind::MonthOrMinute) {
            bool minute = false;
            for (qsizetype b = k - 1; b >= 0; --b) {
                if (isDateToken(s.tokens[b].kind)) {
                    minute = s.tokens[b].kind == Kind::Hour;
                    break;
                }
            }
            for (qsizetype a = k + 1; a < s.tokens.size() && !minute; ++a) {
                if (isDateToken(s.tokens[a].kind)) {
                    minute = s.tokens[a].kind == Kind::Second;
                    break;
                }
            }
            t.kind = minute ? Kind::Minute : Kind::Month;
        } else if (t.kind == Kind::Point && !out.isEmpty() && out.last().kind == Kind::Second) {
            int zeros = 0;
            while (k + 1 < s.tokens.size() && s.tokens[k + 1].kind == Kind::Zero) {
                ++zeros;
                ++k;
            }
            if (zeros > 0) {
                out.append(Token{Kind::SubSecond, QString(), std::min(zeros, 3)});
                continue;
            }
        } else if (isDigitToken(t.kind) || t.kind == Kind::Point || t.kind == Kind::Comma) {
            t = Token{Kind::Literal, t.kind == Kind::Zero ? QStringLiteral("0") : t.kind == Kind::Point ? QStringLiteral(".")
                                        : t.kind == Kind::Comma ? QStringLiteral(",") : QString()};
        }
        out.append(t);
    }
    s.tokens = out;
    return s;
}

// The sections of a code, split at the semicolons outside quotes and brackets.
QList<Section> parseCode(const QString &code)
{
    // Walks one place past the end and treats it as a closing semicolon, so the last section is
    // appended like the others. A backslash skips the escaped character. Example: 0;(0);"zero"
    // gives three sections, and a trailing semicolon gives an empty last one.
    QList<Section> sections;
    qsizetype start = 0;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i <= code.size(); ++i) {
        const QChar c = i < code.size() ? code[i] : QChar(u';');
        if (c == u'"' && bracket == 0)
            quoted = !quoted;
        else if (c == u'\\' && !quoted)
            ++i;
        else if (c == u'[' && !quoted)
            ++bracket;
        else if (c == u']' && !quoted && bracket > 0)
            --bracket;
        else if (c == u';' && !quoted && bracket == 0) {
            sections.append(parseSection(QStringView(code).sliced(start, std::min(i, code.size()) - start)));
            start = i + 1;
        }
    }
    return sections;
}

// ------------------------------------------------------------------ dates

struct Moment {
    int year = 0, month = 0, day = 0, weekday = 1; // weekday 1 Monday .. 7 Sunday
    qint64 hour = 0, minute = 0, second = 0;        // of the day
    int millisecond = 0;
    qint64 wholeDays = 0; // for elapsed hours, minutes and seconds
};

// The day count as a date and a time of day, rounded to `subSecondDigits` decimals of a second.
std::optional<Moment> momentOf(double count, bool date1904, int subSecondDigits)
{
    // The count must be finite, not negative and no larger than 2958466. A date past year 9999 is
    // refused below as well.
    if (!std::isfinite(count) || count < 0 || count > 2958466)
        return std::nullopt;
    // Rounding to the shown precision first lets a carry go all the way up. With no sub-second
    // digits, 0.99999999 days rounds to 86400 ticks, so the day moves on and the time is 0:00:00
    // rather than 23:59:60.
    const double unit = std::pow(10.0, subSecondDigits);
    qint64 ticks = qint64(std::llround(count * 86400.0 * unit)); // in units of the shown precision
    const qint64 perDay = qint64(86400 * unit);
    qint64 whole = ticks / perDay;
    qint64 rest = ticks % perDay;
    Moment m;
    m.wholeDays = whole;
    // Scales the kept sub-second digits to thousandths: with one digit (unit 10), a rest of 7
    // tenths gives 700.
    m.millisecond = int(rest % qint64(unit) * (1000 / qint64(unit)));
    qint64 seconds = rest / qint64(unit);
    m.hour = seconds / 3600;
    m.minute = seconds / 60 % 60;
    m.second = seconds % 60;
    // In the 1904 system day 0 is 1 January 1904.
    if (date1904) {
        const QDate d = QDate(1904, 1, 1).addDays(whole);
        m.year = d.year();
        m.month = d.month();
        m.day = d.day();
        m.weekday = d.dayOfWeek();
    } else if (whole == 60) {
        // The day the 1900 count holds though the year had none (kept for old workbooks' sake).
        m.year = 1900;
        m.month = 2;
        m.day = 29;
        m.weekday = 3;
    } else {
        // Counts 1 to 59 (up to 28 February 1900) run from 31 December 1899. From 61 on they run
        // from 30 December 1899, stepping over day 60, so 61 is 1 March 1900.
        const QDate d = whole < 60 ? QDate(1899, 12, 31).addDays(whole) : QDate(1899, 12, 30).addDays(whole);
        m.year = d.year();
        m.month = d.month();
        m.day = d.day();
        m.weekday = d.dayOfWeek();
    }
    if (m.year > 9999)
        return std::nullopt;
    return m;
}

// Zero-pads to at least width digits and never cuts a value: padded(123, 2) is 123.
QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

// Shows a day count by the tokens of a date section. A number that is negative, unreadable as a
// double or outside momentOf's range is shown in General instead.
QString showDate(const Section &s, const Decimal &number, const QString &raw, bool date1904)
{
    // The last SubSecond token's width sets the rounding. Any AM/PM token switches every
    // non-elapsed hour to the 12-hour clock.
    int subSecond = 0;
    bool twelveHours = false;
    for (const Token &t : s.tokens) {
        if (t.kind == Kind::SubSecond)
            subSecond = t.width;
        twelveHours = twelveHours || t.kind == Kind::AmPm;
    }
    bool ok = false;
    const double count = raw.toDouble(&ok);
    const std::optional<Moment> m = ok && !number.negative ? momentOf(count, date1904, subSecond) : std::nullopt;
    if (!m)
        return generalOf(number);
    static const char *const englishMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                                "August", "September", "October", "November", "December"};
    static const char *const englishDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const QString chineseNumbers[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
    static const QString chineseMonths[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                            QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    // Elapsed units count from day 0: a count of 1.5 is 129600 seconds, so [h] shows 36.
    const qint64 totalSeconds = m->wholeDays * 86400 + m->hour * 3600 + m->minute * 60 + m->second;
    QString out;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Year:
            // y and yy show the year modulo 100 in two digits; any longer run shows four digits.
            out += t.width <= 2 ? padded(m->year % 100, 2) : padded(m->year, 4);
            break;
        case Kind::Month:
            // m and mm show the number, padded to the run's width. mmm shows a short name (3月 in
            // Chinese) and mmmm the full name (三月); in English, five or more m show only the first
            // letter.
            if (t.width <= 2)
                out += padded(m->month, t.width);
            else if (s.chinese)
                out += t.width == 3 ? QString::number(m->month) + QStringLiteral("月") : chineseMonths[m->month - 1] + QStringLiteral("月");
            else
                out += QString::fromLatin1(englishMonths[m->month - 1]).left(t.width == 3 ? 3 : t.width == 4 ? 20 : 1);
            break;
        case Kind::Day:
            // ddd shows a short weekday (周一 or Mon); dddd and longer show the full one (星期一 or
            // Monday).
            if (t.width <= 2)
                out += padded(m->day, t.width);
            else if (s.chinese)
                out += (t.width == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + chineseNumbers[m->weekday - 1];
            else
                out += QString::fromLatin1(englishDays[m->weekday - 1]).left(t.width == 3 ? 3 : 20);
            break;
        case Kind::Hour: {
            // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
            qint64 h = t.elapsed ? totalSeconds / 3600 : m->hour;
            if (twelveHours && !t.elapsed)
                h = h % 12 == 0 ? 12 : h % 12;
            // Padding stops at two digits, but an elapsed value with more digits still shows in
            // full.
            out += padded(h, std::min(t.width, 2));
            break;
        }
        case Kind::Minute:
            out += padded(t.elapsed ? totalSeconds / 60 : m->minute, std::min(t.width, 2));
            break;
        case Kind::Second:
            out += padded(t.elapsed ? totalSeconds : m->second, std::min(t.width, 2));
            break;
        case Kind::SubSecond:
            // Sub-seconds are cut from three zero-padded millisecond digits: 50 ms with two digits
            // shows .05.
            out += u'.' + padded(m->millisecond, 3).left(t.width);
            break;
        case Kind::AmPm: {
            const bool pm = m->hour >= 12;
            if (t.text == u"上午/下午")
                out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            else if (t.text.size() == 3) // A/P, a/p
                out += pm ? t.text[2] : t.text[0];
            else
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// ------------------------------------------------------------------ digits

QString showDigits(const Section &s, Decimal number, bool withSign)
{
    // Finds the point, the percent signs, and the grouping and scaling commas. It then rounds the
    // number to as many decimals as there are fraction marks and writes the tokens in order, with
    // the digits placed into the marks.
    const QList<Token> &tokens = s.tokens;
    // Where the decimal point is, and what stands before and after it.
    qsizetype point = -1;
    int percents = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Kind::Point && point < 0)
            point = k;
        else if (tokens[k].kind == Kind::Percent)
            ++percents;
    }
    const qsizetype integerEnd = point < 0 ? tokens.size() : point;
    qsizetype lastInteger = -1;
    int integerMarks = 0;
    for (qsizetype k = 0; k < integerEnd; ++k) {
        if (isDigitToken(tokens[k].kind)) {
            lastInteger = k;
            ++integerMarks;
        }
    }
    // A comma between integer marks groups by thousands. Each comma after the last integer mark
    // and before the point divides by 1000, so #,##0, shows 1234567 as 1,235.
    bool grouping = false;
    int scaleDown = 0;
    qsizetype firstInteger = -1;
    for (qsizetype k = 0; k < integerEnd; ++k) {
        if (isDigitToken(tokens[k].kind) && firstInteger < 0)
            firstInteger = k;
        if (tokens[k].kind != Kind::Comma)
            continue;
        if (firstInteger >= 0 && k < lastInteger)
            grouping = true;
        else if (k > lastInteger && lastInteger >= 0)
            ++scaleDown; // "#,##0," shows thousands
    }
    QList<qsizetype> fractionMarks;
    for (qsizetype k = point < 0 ? tokens.size() : point + 1; k < tokens.size(); ++k) {
        if (isDigitToken(tokens[k].kind))
            fractionMarks.append(k);
    }
    // Each % multiplies by 100 and each scaling comma divides by 1000, both by moving the
    // exponent: 0.125 in 0.0% becomes 12.5.
    number.exponent += 2 * percents - 3 * scaleDown;
    const Rounded r = rounded(number, int(fractionMarks.size()));
    const bool negative = withSign && number.negative && !roundsToZero(r);

    // The integer digits go into the marks from the right; the leftmost mark takes any digits
    // left over. A mark without a digit shows 0 (0), a space (?) or nothing (#).
    QString integer = r.integer;
    QList<QString> filled(tokens.size());
    // The integer is padded to the number of 0 marks and gets a comma every three digits from the
    // right. The whole string goes into the first integer mark, and the other integer marks show
    // nothing. Example: 1234567 in #,##0 shows 1,234,567, and 0 shows 0.
    if (grouping) {
        int zeros = 0;
        for (qsizetype k = 0; k < integerEnd; ++k)
            zeros += tokens[k].kind == Kind::Zero ? 1 : 0;
        if (integer.size() < zeros)
            integer = QString(zeros - integer.size(), u'0') + integer;
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
        if (firstInteger >= 0)
            filled[firstInteger] = integer;
    } else {
        // Example: 5 in 00 puts 5 into the right mark and 0 into the left, giving 05. 123 in 0
        // puts 3 into the only mark and the leftover 12 before it.
        qsizetype left = integer.size();
        for (qsizetype k = lastInteger; k >= 0; --k) {
            if (!isDigitToken(tokens[k].kind))
                continue;
            if (left > 0) {
                filled[k] = integer[--left];
            } else {
                filled[k] = tokens[k].kind == Kind::Zero ? QStringLiteral("0") : tokens[k].kind == Kind::Space ? QStringLiteral(" ") : QString();
            }
            if (k == firstInteger && left > 0)
                filled[k] = integer.left(left) + filled[k];
        }
    }
    // The fraction digits go into the marks from the left; trailing zeros of # and ? marks go.
    qsizetype keep = fractionMarks.size();
    while (keep > 0 && tokens[fractionMarks[keep - 1]].kind != Kind::Zero && r.fraction[keep - 1] == u'0')
        --keep;
    for (qsizetype f = 0; f < fractionMarks.size(); ++f) {
        const Kind kind = tokens[fractionMarks[f]].kind;
        filled[fractionMarks[f]] = f < keep ? QString(r.fraction[f]) : kind == Kind::Space ? QStringLiteral(" ") : QString();
    }

    // The minus comes before every token, literal prefixes included.
    QString out = negative ? QStringLiteral("-") : QString();
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        switch (t.kind) {
        case Kind::Literal:
            out += t.text;
            break;
        case Kind::Point:
            // A format without integer marks (".00") still shows the integer digits.
            if (integerMarks == 0 && k == point)
                out += r.integer;
            out += u'.';
            break;
        case Kind::Comma:
            // Grouping commas are already in the integer text and scaling commas show nothing; a
            // comma anywhere else, such as in the fraction, shows itself.
            if (grouping && k < integerEnd)
                break;
            if (k > lastInteger && k < integerEnd)
                break; // a scaling comma
            out += u',';
            break;
        case Kind::Percent:
            out += u'%';
            break;
        case Kind::General:
            // A General mark inside a section shows the number's size, already scaled by % and
            // scaling commas, without its sign.
            out += generalOf(Decimal{false, number.digits, number.exponent, number.written});
            break;
        default:
            if (isDigitToken(t.kind))
                out += filled[k];
            break;
        }
    }
    return out;
}

} // namespace Code

using namespace Code;

// ------------------------------------------------------------------ Format

struct Format::Parsed {
    QList<Section> sections;
    bool general = true; // every number shown in General
    // True only when the code is usable and its first section has a date mark.
    bool dateTime = false;
};

// Empty, General and @ keep the General form without parsing. A code with a conditional section or
// with scientific or fraction marks is not shown by its sections at all: every number falls back
// to General, so 0.00E+00 shows 1234 as 1234.
Format::Format(const QString &code)
    : d(std::make_unique<Parsed>())
{
    if (code.trimmed().isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 || code == u"@")
        return;
    d->sections = parseCode(code);
    bool usable = !d->sections.isEmpty();
    for (const Section &s : d->sections) {
        if (s.condition)
            usable = false;
        for (const Token &t : s.tokens) {
            if (t.kind == Kind::Unsupported)
                usable = false;
        }
    }
    d->general = !usable;
    d->dateTime = usable && d->sections.first().date;
}

Format::~Format() = default;

bool Format::isDateTime() const
{
    return d->dateTime;
}

QString Format::show(QStringView number, bool date1904) const
{
    // A text that is not a number comes back unchanged.
    const std::optional<Decimal> parsed = parseDecimal(number);
    if (!parsed)
        return number.toString();
    if (d->general)
        return generalOf(*parsed);
    // Sections: positive;negative;zero;text. A negative number in its own section is shown
    // without the minus sign: the section writes its own.
    const qsizetype numberSections = std::min<qsizetype>(d->sections.size(), 3);
    const Section *section = &d->sections[0];
    bool withSign = true;
    if (parsed->isZero() && numberSections >= 3) {
        section = &d->sections[2];
    } else if (parsed->negative && numberSections >= 2) {
        section = &d->sections[1];
        withSign = false;
    }
    // Dates get the raw text so that the day count is read as a double.
    if (section->date)
        return showDate(*section, *parsed, number.toString(), date1904);
    return showDigits(*section, *parsed, withSign);
}

// ------------------------------------------------------------------ free functions

QString builtInCode(int id)
{
    // Ids not listed give an empty code, which Format shows in General. Codes 11, 12, 13 and 48
    // hold scientific or fraction marks, so Format shows those numbers in General too.
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"¥\"#,##0;\"¥\"-#,##0");
    case 6: return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"-#,##0");
    case 7: return QStringLiteral("\"¥\"#,##0.00;\"¥\"-#,##0.00");
    case 8: return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

QString general(QStringView number)
{
    // A text that parses is shown in General form; any other text comes back as it is.
    const std::optional<Decimal> parsed = parseDecimal(number);
    return parsed ? generalOf(*parsed) : number.toString();
}

bool lostDigits(QStringView number)
{
    // True when the number was written with an exponent or has more than 15 digits before the
    // point: 1.23E+17 and 1234567890123456 both count, while 123456789012345 does not.
    const std::optional<Decimal> parsed = parseDecimal(number);
    return parsed && (parsed->written || parsed->integerDigits() > 15);
}

QDateTime fromDayCount(QStringView number, bool date1904)
{
    // Reads the count to the millisecond. A text that is no number, a count outside momentOf's
    // range, and day 60 of the 1900 system, which QDate cannot hold, all give a null QDateTime.
    bool ok = false;
    const double count = number.toDouble(&ok);
    const std::optional<Moment> m = ok ? momentOf(count, date1904, 3) : std::nullopt;
    if (!m || (m->year == 1900 && m->month == 2 && m->day == 29))
        return QDateTime();
    return QDateTime(QDate(m->year, m->month, m->day), QTime(int(m->hour), int(m->minute), int(m->second), m->millisecond));
}

} // namespace NumberFormat
