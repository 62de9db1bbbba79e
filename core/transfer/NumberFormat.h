#pragma once
// A number cell of a workbook as the sheet shows it: the cell's number as the file writes it
// ("23010002", "46113", "0.35416666666666669", "1.5E+20") put through the cell's format code
// ("0000000000", "M-DD", "h:mm", "#,##0.00", "General").
//
// The number's own digits are used, never a double, for every format of digits: a whole number
// keeps every digit the file holds. Dates and times go through the day count a date cell holds.
// Shown as General (the number's digits) are the formats a person does not type a student number,
// room or phone into: scientific, fractions, sections with conditions.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>

namespace NumberFormat {

class Format {
public:
    // A format code as the workbook's styles give it. An empty code is General.
    explicit Format(const QString &code);
    ~Format();
    Format(const Format &) = delete;
    Format &operator=(const Format &) = delete;

    // Whether the cell shows a date or a time (its number is a day count).
    bool isDateTime() const;
    // The number as the sheet shows it; date1904 tells how the workbook counts its days.
    QString show(QStringView number, bool date1904) const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> d;
};

// The code of a built-in format (ids 0 to 81, as a workbook refers to them without writing the
// code out), in the form a Chinese desk shows it; empty for an id that is no built-in format.
QString builtInCode(int id);

// A number in General: whole numbers as their digits, other numbers with up to 15 significant
// digits (as a spreadsheet keeps them), very large or small ones as 1.5E+20.
QString general(QStringView number);

// Whether a number as the file writes it is one the sheet could not hold exactly when typed: more
// than 15 digits before the decimal point, or written with an exponent.
bool lostDigits(QStringView number);

// The date and time a day count stands for (invalid when out of the years 1900 to 9999), to the
// nearest millisecond.
QDateTime fromDayCount(QStringView number, bool date1904);

} // namespace NumberFormat
