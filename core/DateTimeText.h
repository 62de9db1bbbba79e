#pragma once
#include <QDateTime>
#include <QString>

// The one form in which the program writes a date and time: yyyy-MM-dd HH:mm:ss, local time.
// The footer clock, the check-in summary and the stored check-in time all use it.
QString dateTimeText(const QDateTime &when);
