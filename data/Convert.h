#pragma once
// Conversions between the texts of the forms and the numbers of the database.
#include <QString>
#include <QVariant>
#include <cstdint>

namespace Convert {

// A whole number held within the 32-bit range, the range of every count the tables keep.
qint32 clamp32(qint64 value);

// Text to integer, the one conversion used for a typed capacity and a typed vacancy key:
// leading blanks are skipped, an optional sign is taken, then the leading digits; a text
// without such digits gives 0, and a value beyond 32 bits is held at the 32-bit limit.
qint32 toInt32(const QString &text);

// A whole number typed by a person: blanks around it are dropped and full-width digits and signs
// ("３", "－") read as ASCII; then nothing but an optional sign and digits may remain. Gives false
// for anything else ("abc", "3.7", "1e10", "0x10", "") and for a value outside [min, max].
bool typedWholeNumber(const QString &text, qint64 min, qint64 max, qint64 &out);

// A number as the database delivered it: either a whole number or a floating value.
struct Number {
    bool whole = true;
    qint64 integer = 0;
    double real = 0.0;

    double asDouble() const { return whole ? double(integer) : real; }
    // Cut toward zero and held within the 32-bit range.
    qint32 toInt32() const;
};

// Reads a numeric value of any kind (8- to 64-bit integer, single or double precision).
// Gives false when the value is not a number at all (text, a blob).
bool toNumber(const QVariant &value, Number &out);

// Any value as decimal text, the form the counts are shown in.
QString toText(const QVariant &value);

} // namespace Convert
