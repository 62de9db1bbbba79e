#pragma once
// Where the program keeps what it remembers between runs for its user: the last export folder,
// the sizes of its windows. (Sorvane.conf, beside the database, is the office's, not the user's.)
#include <QSettings>

inline QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Keldrin"), QStringLiteral("Sorvane"));
}

// The school's name, set on the data page (设置...): the title a printout or a workbook proposes
// begins with it.
inline const QString kSchoolNameKey = QStringLiteral("学校名称");

inline QString schoolName()
{
    return userSettings().value(kSchoolNameKey).toString().trimmed();
}
