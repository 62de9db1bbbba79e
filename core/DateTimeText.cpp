/*
 * Converts to local time before formatting, whatever the moment's own time spec.
 */
#include "core/DateTimeText.h"

QString dateTimeText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
