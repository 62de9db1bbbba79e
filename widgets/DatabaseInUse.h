#pragma once
// The line that tells the user which database the program works on, as the about page and the
// data page show it.
#include <QString>

// "数据库文件: <full path>", or, when a Sorvane.conf names a server for it, the server and the
// settings file; a settings file that cannot be used is named as such.
QString databaseInUseText(const QString &databasePath);
