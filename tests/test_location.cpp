// Where the data lives: the copy run from its own folder keeps the database beside itself, an
// installed program keeps each user's database in the user's data folder (made from the table
// definitions on the first start), a database named on the command line is used as it is;
// Sorvane.conf is looked for in that order of folders; the about page and the data page say which
// database is in use. And the making of a new database file itself.
#include "app/MainWindow.h"
#include "core/DataLocation.h"
#include "data/NewDatabase.h"
#include "data/ServerSettings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUuid>

using TestSupport::child;

namespace {

// The folders of one machine, each an empty folder of its own.
struct Machine {
    QTemporaryDir root;
    DataLocation::Folders folders;

    Machine()
    {
        const QDir dir(root.path());
        folders = {dir.filePath("程序"), dir.filePath("home/.local/share/Sorvane"), dir.filePath("home/.config/Sorvane"),
                   dir.filePath("etc/sorvane")};
        dir.mkpath("程序");
    }
    ~Machine() { ServerSettings::setConfFolders({}); }

    static void put(const QString &path, const QByteArray &content = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static void putConf(const QString &folder, const QString &dbname)
    {
        put(QDir(folder).filePath("Sorvane.conf"), QStringLiteral("[database]\nhost=127.0.0.1\ndbname=%1\n").arg(dbname).toUtf8());
    }
};

// The statements that made a file's tables, and its text encoding.
QStringList definitionsOf(const QString &path)
{
    const QString name = QUuid::createUuid().toString();
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("pragma encoding");
            if (q.next())
                out << q.value(0).toString();
            q.exec("select sql from sqlite_master order by name");
            while (q.next())
                out << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace

class TestLocation : public QObject {
    Q_OBJECT
private slots:
    void choosesThePlace_data();
    void choosesThePlace();
    void copyInAFolderNotWritable();
    void userFolderMadeFromTheDefinitions();
    void userFolderKeepsItsFile();
    void userFolderThatCannotBeMade();
    void confFoldersInOrder();
    void newFileLeavesNothingWhenAStatementFails();
    void pagesSayWhichDatabase();
};

// Which place is chosen from what the folders hold.
void TestLocation::choosesThePlace_data()
{
    QTest::addColumn<QString>("besideProgram"); // the file put beside the program, or none
    QTest::addColumn<bool>("named");            // --database given
    QTest::addColumn<int>("place");
    QTest::newRow("an installed program") << "" << false << int(DataLocation::Place::UserFolder);
    QTest::newRow("a copy with its database") << "Sorvane.mdb" << false << int(DataLocation::Place::BesideProgram);
    QTest::newRow("a copy on a server") << "Sorvane.conf" << false << int(DataLocation::Place::BesideProgram);
    QTest::newRow("a copy with other files only") << "sorvane.png" << false << int(DataLocation::Place::UserFolder);
    QTest::newRow("a file named") << "Sorvane.mdb" << true << int(DataLocation::Place::Named);
}

void TestLocation::choosesThePlace()
{
    QFETCH(QString, besideProgram);
    QFETCH(bool, named);
    QFETCH(int, place);
    Machine m;
    if (besideProgram == "Sorvane.conf")
        Machine::putConf(m.folders.program, "sorvane");
    else if (!besideProgram.isEmpty())
        Machine::put(QDir(m.folders.program).filePath(besideProgram));
    const QString shared = QDir(m.root.path()).filePath("共享/宿舍.mdb");

    const DataLocation::Choice c = DataLocation::choose(m.folders, named ? QDir::toNativeSeparators(shared) : QString());
    QCOMPARE(int(c.place), place);
    QVERIFY(c.made.ok);
    switch (DataLocation::Place(place)) {
    case DataLocation::Place::Named:
        QCOMPARE(c.databasePath, shared);
        QVERIFY(c.confFolders.isEmpty());
        QVERIFY2(!QFile::exists(shared), "a named file that is not there is not made");
        break;
    case DataLocation::Place::BesideProgram:
        QCOMPARE(c.databasePath, QDir(m.folders.program).filePath("Sorvane.mdb"));
        QVERIFY(c.confFolders.isEmpty());
        break;
    case DataLocation::Place::UserFolder:
        QCOMPARE(c.databasePath, QDir(m.folders.userData).filePath("Sorvane.mdb"));
        QCOMPARE(c.confFolders, QStringList({m.folders.program, m.folders.userSettings, m.folders.machineSettings}));
        break;
    }
    // Only the user's folder is ever written to.
    QCOMPARE(QFile::exists(m.folders.userData), DataLocation::Place(place) == DataLocation::Place::UserFolder);
    const bool server = besideProgram == "Sorvane.conf";
    QCOMPARE(ServerSettings::forDatabaseFile(c.databasePath).source,
             server ? ServerSettings::Source::Server : ServerSettings::Source::File);
}

// A program folder holding a database the user may not write beside (an old machine-wide install)
// is not used: the user's own folder is.
void TestLocation::copyInAFolderNotWritable()
{
    Machine m;
    Machine::put(QDir(m.folders.program).filePath("Sorvane.mdb"));
    QFile::setPermissions(m.folders.program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    DataLocation::Choice c;
    {
        TestSupport::WithoutPermissionOverride asAUser;
        c = DataLocation::choose(m.folders, QString());
    }
    QFile::setPermissions(m.folders.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(c.place, DataLocation::Place::UserFolder);
    QVERIFY(c.made.ok);
    QCOMPARE(QDir(m.folders.program).entryList(QDir::Files | QDir::Hidden), QStringList{"Sorvane.mdb"});
}

// The first start of an installed program makes the user's file with the delivered file's tables.
void TestLocation::userFolderMadeFromTheDefinitions()
{
    Machine m;
    const DataLocation::Choice c = DataLocation::choose(m.folders, QString());
    QVERIFY(c.made.ok);
    QCOMPARE(c.made.rowsChanged, 1);
    const QStringList made = definitionsOf(c.databasePath);
    QCOMPARE(made, definitionsOf(SORVANE_EMPTY_DB));
    QCOMPARE(made.value(0), QString("UTF-16le"));
    QVERIFY(!QFile::exists(c.databasePath + ".partial"));
    QCOMPARE(NewDatabase::fileSchema().toUtf8(), [] {
        QFile f(SORVANE_SCHEMA_SQL);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
}

// A later start, or a start after the program was installed again, keeps the user's rows.
void TestLocation::userFolderKeepsItsFile()
{
    Machine m;
    const QString path = QDir(m.folders.userData).filePath("Sorvane.mdb");
    QDir().mkpath(m.folders.userData);
    QVERIFY(QFile::copy(SORVANE_EMPTY_DB, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "keep");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("insert into 宿舍信息 (宿舍号, 可住人数) values ('305', 4)"));
    }
    QSqlDatabase::removeDatabase("keep");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const DataLocation::Choice c = DataLocation::choose(m.folders, QString());
    QCOMPARE(c.databasePath, path);
    QVERIFY(c.made.ok);
    QCOMPARE(c.made.rowsChanged, 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// A data folder that cannot be made (a file stands in its place) is told, and nothing is left.
void TestLocation::userFolderThatCannotBeMade()
{
    Machine m;
    Machine::put(QFileInfo(m.folders.userData).absolutePath() + "/Sorvane"); // a file where the folder goes
    const DataLocation::Choice c = DataLocation::choose(m.folders, QString());
    QVERIFY(!c.made.ok);
    QCOMPARE(c.made.cause, Cause::ReadOnly);
    QCOMPARE(c.place, DataLocation::Place::UserFolder);
}

// Beside the program, then the user's settings, then the machine's; a server named there makes no
// file.
void TestLocation::confFoldersInOrder()
{
    Machine m;
    Machine::putConf(m.folders.machineSettings, "machine");
    Machine::putConf(m.folders.userSettings, "user");
    DataLocation::Choice c = DataLocation::choose(m.folders, QString());
    ServerSettings s = ServerSettings::forDatabaseFile(c.databasePath);
    QCOMPARE(s.source, ServerSettings::Source::Server);
    QCOMPARE(s.dbname, QString("user"));
    QVERIFY2(!QFile::exists(c.databasePath), "no file is made for a server");

    QVERIFY(QFile::remove(QDir(m.folders.userSettings).filePath("Sorvane.conf")));
    QCOMPARE(ServerSettings::forDatabaseFile(c.databasePath).dbname, QString("machine"));

    // The program's folder comes first (a Sorvane.conf alone makes it a copy of its own).
    Machine::putConf(m.folders.program, "program");
    c = DataLocation::choose(m.folders, QString());
    QCOMPARE(c.place, DataLocation::Place::BesideProgram);
    QCOMPARE(ServerSettings::forDatabaseFile(c.databasePath).dbname, QString("program"));

    // A file named on the command line takes the Sorvane.conf beside it, or none.
    const QString named = QDir(m.root.path()).filePath("副本.mdb");
    c = DataLocation::choose(m.folders, named);
    QCOMPARE(ServerSettings::forDatabaseFile(c.databasePath).source, ServerSettings::Source::File);
}

void TestLocation::newFileLeavesNothingWhenAStatementFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sorvane.mdb");
    const Outcome made = NewDatabase::make(path, {"create table 甲 (a text);", "create table 甲 (b text);"});
    QVERIFY(!made.ok);
    QCOMPARE(made.cause, Cause::Other);
    QVERIFY(made.detail.contains("甲"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The about page and the data page name the file in use, or the server and its settings file.
void TestLocation::pagesSayWhichDatabase()
{
    TestSupport::Workspace ws;
    if (TestSupport::Workspace::onServer())
        QSKIP("names the file of a file workspace");
    const QString path = QDir(ws.dir()).filePath("数据/宿舍 2024.mdb");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(QFile::copy(ws.databasePath(), path));
    MainWindow w(MainWindow::DatabaseFile{path});
    w.buildEveryPage();
    const QString fileText = "数据库文件: " + QDir::toNativeSeparators(path);
    QCOMPARE(child<QLabel>(&w, "标签_关于数据库位置")->text(), fileText);
    w.showPage(5);
    auto *onDataPage = child<QLabel>(&w, "标签_数据库位置");
    QCOMPARE(onDataPage->text(), fileText);
    QCOMPARE(onDataPage->toolTip(), fileText);
    for (QLabel *label : {child<QLabel>(&w, "标签_关于数据库位置"), onDataPage})
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->objectName()));

    // A Sorvane.conf put beside the file meanwhile is named when the page is shown again.
    Machine::putConf(QFileInfo(path).absolutePath(), "sorvane");
    const QString conf = QDir::toNativeSeparators(QFileInfo(path).absolutePath() + "/Sorvane.conf");
    const QString serverText = "数据库服务器: 127.0.0.1:5432/sorvane(设置文件 " + conf + ")";
    TestSupport::MessageLog log; // the data page's overview finds no server there
    w.showPage(4);
    QCOMPARE(child<QLabel>(&w, "标签_关于数据库位置")->text(), serverText);
    w.showPage(0);
    w.showPage(5);
    QCOMPARE(onDataPage->text(), serverText);
}

SORVANE_TEST_MAIN(TestLocation)
#include "test_location.moc"
