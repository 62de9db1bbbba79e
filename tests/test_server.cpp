// Server mode: the choice between the file and a PostgreSQL server by a Sorvane.conf, what a
// settings file that cannot be used or a server that cannot be reached does, and, on a test
// server (SORVANE_TEST_PGHOST), the searches, record sets, transactions, two desks at once and
// the tool that moves a file's rows onto the server.
#include "app/MainWindow.h"
#include "core/Residents.h"
#include "core/Departments.h"
#include "core/PendingCheckIn.h"
#include "core/StayHistory.h"
#include "core/Accounts.h"
#include "core/OperationLog.h"
#include "data/Database.h"
#include "data/MajorList.h"
#include "data/Statements.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include "widgets/ReportListView.h"
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using TestSupport::MessageLog;
using TestSupport::TestServer;
using TestSupport::Workspace;

namespace {

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
}

// A folder with a database file of its own, whatever the workspaces of this run stand on.
struct FileFolder {
    QTemporaryDir dir;
    FileFolder()
    {
        if (!QFile::copy(QStringLiteral(SORVANE_EMPTY_DB), path()))
            qFatal("cannot copy the empty database");
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return dir.filePath(QStringLiteral("Sorvane.mdb")); }
    QString conf() const { return dir.filePath(QStringLiteral("Sorvane.conf")); }
    void exec(const QString &sql) const
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file-folder"));
            db.setDatabaseName(path());
            if (!db.open() || !QSqlQuery(db).exec(sql))
                qFatal("file statement failed: %s", qPrintable(sql));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("file-folder"));
    }
};

QString serverConf(const TestServer &s, const QString &database)
{
    return QStringLiteral("[database]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n").arg(s.host).arg(s.port).arg(database, s.user);
}

QStringList roomNumbers(RecordSet rs)
{
    QStringList out;
    for (rs.moveFirst(); !rs.isEnd(); rs.moveNext())
        out << rs.text("宿舍号");
    return out;
}


// Per room: the stored count minus the number of residents living in it.
QMap<QString, int> countMinusResidents(const Workspace &ws)
{
    QMap<QString, int> out;
    for (const QStringList &row : ws.rows("select 宿舍号, 已住人数 from 宿舍信息"))
        out[row[0]] = row[1].toInt();
    for (const QStringList &row : ws.rows("select 宿舍号, count(*) from 个人信息 group by 宿舍号"))
        out[row[0]] -= row[1].toInt();
    return out;
}

// A stand-in for the server on the loopback address, run on a thread of its own for at most a
// minute. Muted, it accepts connections and never answers. Otherwise it passes bytes between
// the program and the test server, and can go silent on one connection the moment the program
// sends a given statement (the server's reply then never arrives), or drop the session options
// from the start-up message (as a pool in between that ignores them would).
class Relay {
public:
    enum class Mode { Muted, Passing, DroppingOptions };

    explicit Relay(Mode mode, TestServer upstream = {})
        : m_mode(mode)
        , m_upstream(std::move(upstream))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("the relay cannot listen on the loopback address");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        for (const Link &link : m_links) {
            for (int fd : {link.desk, link.server}) {
                if (fd >= 0)
                    ::close(fd);
            }
        }
        ::close(m_listener);
        delete m_silenceAt.load();
    }
    int port() const { return m_port; }
    // The next connection whose statement holds this text goes silent from that statement on.
    void silenceAt(const QString &statementText) { m_silenceAt.store(new QByteArray(statementText.toUtf8())); }
    int connections() const { return m_accepted; }

    // Settings that reach the test server's database through the relay.
    QString conf(const QString &database, int connectTimeout = 5) const
    {
        return QStringLiteral("[database]\nhost=127.0.0.1\nport=%1\ndbname=%2\nuser=%3\nconnect_timeout=%4\n")
            .arg(m_port)
            .arg(database, m_upstream.user.isEmpty() ? QStringLiteral("desk") : m_upstream.user)
            .arg(connectTimeout);
    }

private:
    struct Link {
        int desk = -1;
        int server = -1;
        bool silent = false;
        bool started = false;  // the start-up message has passed
        QByteArray startup;    // what came of it so far
    };

    int connectUpstream() const
    {
        if (m_upstream.host.startsWith(u'/')) {
            const QByteArray path = QStringLiteral("%1/.s.PGSQL.%2").arg(m_upstream.host).arg(m_upstream.port).toLocal8Bit();
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                return fd;
            ::close(fd);
            return -1;
        }
        addrinfo hints{}, *found = nullptr;
        hints.ai_socktype = SOCK_STREAM;
        if (::getaddrinfo(m_upstream.host.toLocal8Bit().constData(), QByteArray::number(m_upstream.port).constData(), &hints, &found) != 0)
            return -1;
        int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
        if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
        ::freeaddrinfo(found);
        return fd;
    }

    static void sendAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    static quint32 be32(const char *p)
    {
        return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint8(p[3]);
    }

    // The start-up message without its "options" pair; a request for encryption is declined.
    void passStartup(Link &link)
    {
        while (!link.started && link.startup.size() >= 8) {
            const quint32 length = be32(link.startup.constData());
            if (quint32(link.startup.size()) < length)
                return;
            const quint32 code = be32(link.startup.constData() + 4);
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption request
                sendAll(link.desk, "N");
                link.startup.remove(0, length);
                continue;
            }
            QByteArray body;
            const QList<QByteArray> parts = link.startup.mid(8, length - 8).split('\0');
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
                if (parts[i].isEmpty())
                    break;
                if (parts[i] != "options")
                    body += parts[i] + '\0' + parts[i + 1] + '\0';
            }
            body += '\0';
            QByteArray message(8, '\0');
            const quint32 total = quint32(body.size() + 8);
            for (int i = 0; i < 4; ++i) {
                message[i] = char(total >> (24 - 8 * i));
                message[4 + i] = link.startup[4 + i];
            }
            sendAll(link.server, message + body + link.startup.mid(length));
            link.started = true;
        }
    }

    void run()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            for (const Link &link : m_links) {
                watched.push_back({link.desk, POLLIN, 0});
                watched.push_back({link.server, POLLIN, 0}); // a negative descriptor is skipped
            }
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            if (watched[0].revents & POLLIN) {
                Link link;
                link.desk = ::accept(m_listener, nullptr, nullptr);
                if (link.desk < 0)
                    continue;
                ++m_accepted;
                if (m_mode != Mode::Muted)
                    link.server = connectUpstream();
                link.started = m_mode != Mode::DroppingOptions;
                m_links.push_back(link);
                continue;
            }
            for (size_t i = 0; i < m_links.size(); ++i) {
                Link &link = m_links[i];
                char buffer[65536];
                if (link.desk >= 0 && (watched[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(link.desk, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        // The program hung up. On a link gone silent the server is not told:
                        // it learns nothing more of this client, as across a dead network.
                        ::close(link.desk);
                        link.desk = -1;
                        if (!link.silent && link.server >= 0) {
                            ::close(link.server);
                            link.server = -1;
                        }
                        continue;
                    }
                    const QByteArray bytes(buffer, n);
                    if (m_mode == Mode::Muted || link.silent)
                        continue;
                    // The statement itself still reaches the server; its reply never comes back.
                    if (QByteArray *marker = m_silenceAt.load(); marker && bytes.contains(*marker)) {
                        link.silent = true;
                        m_silenceAt.store(nullptr);
                        delete marker;
                    }
                    if (!link.started) {
                        link.startup += bytes;
                        passStartup(link);
                    } else {
                        sendAll(link.server, bytes);
                    }
                }
                if (link.server >= 0 && (watched[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        ::close(link.server);
                        link.server = -1;
                        if (link.desk >= 0 && !link.silent) {
                            ::close(link.desk);
                            link.desk = -1;
                        }
                        continue;
                    }
                    if (!link.silent && link.desk >= 0)
                        sendAll(link.desk, QByteArray(buffer, n));
                }
            }
        }
    }

    const Mode m_mode;
    const TestServer m_upstream;
    int m_listener = -1;
    int m_port = 0;
    std::vector<Link> m_links;
    std::atomic<QByteArray *> m_silenceAt{nullptr};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Sets the server's statement limit for one test.
class StatementLimit {
public:
    explicit StatementLimit(int ms)
        : m_previous(Database::statementTimeoutMs())
    {
        Database::setStatementTimeoutMs(ms);
    }
    ~StatementLimit() { Database::setStatementTimeoutMs(m_previous); }

private:
    int m_previous;
};

} // namespace

#define REQUIRE_SERVER()                                                                              \
    do {                                                                                              \
        if (!Workspace::onServer())                                                                   \
            QSKIP("needs a test server (SORVANE_TEST_PGHOST)");                                       \
    } while (false)

class TestServerMode : public QObject {
    Q_OBJECT
private slots:
    void noSettingsFileMeansTheFile();
    void unusableSettings_data();
    void unusableSettings();
    void unreachableServerIsNamedOnceByTheFirstFailingAction();
    void serverThatNeverAnswersFailsWithinTheConnectLimit();
    void serverSilentMidStatementFailsWithinTheReplyBound_data();
    void serverSilentMidStatementFailsWithinTheReplyBound();
    void commitNeverAnsweredIsToldAsUnknown();
    void literalsAreReadTheStandardWayOrNothingRuns();

    void searchesMatchAsOnTheFile_data();
    void searchesMatchAsOnTheFile();
    void severalRecordSetsAtOnce();
    void listsKeepTheStoredOrder();
    void writeTransactionsFollowOneAnother();
    void linkIsKeptBetweenActionsAndMadeAnewWhenTheServerEndsIt();
    void conflictsAreRetriedThreeTimes_data();
    void conflictsAreRetriedThreeTimes();
    void failureHalfWayStoresNothing();
    void twoDesksLoseNoCount();
    void copyToolMovesEveryRow();
    void copyToolRefusesWhatItCannotCopyExactly();
};

void TestServerMode::noSettingsFileMeansTheFile()
{
    FileFolder f;
    MessageLog log;
    Database db;
    QVERIFY(db.open(f.path()));
    QVERIFY(!db.onServer());
    QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
    QCOMPARE(db.dialect(), Sql::Dialect::File);
    QCOMPARE(Sql::selectAllRooms(db.dialect()), QString("select * from 宿舍信息 "));
    db.close();
    QVERIFY(log.boxes.isEmpty());
}

// A settings file that cannot be used makes every statement fail, as a missing file does (the
// file beside it is not used instead: the desk would write where no other desk looks), and the
// user is told once why. A password in it is never echoed.
void TestServerMode::unusableSettings_data()
{
    QTest::addColumn<QString>("conf"); // empty: Sorvane.conf is a folder, which cannot be read
    QTest::addColumn<QString>("message");
    const QString head = "[database]\nhost=db.example\ndbname=sorvane\n";
    QTest::newRow("password in [database]") << head + "password=Geheim123\n"
                                            << "数据库设置文件 %1 中写有密码项 database/password,程序不使用这样的设置文件。请删去该项,把密码写入本机的 ~/.pgpass 文件。";
    QTest::newRow("password in another group, any case") << head + "[other]\nPassWord=Geheim123\n"
                                                         << "数据库设置文件 %1 中写有密码项 other/PassWord,程序不使用这样的设置文件。请删去该项,把密码写入本机的 ~/.pgpass 文件。";
    QTest::newRow("empty password key") << head + "password=\n"
                                        << "数据库设置文件 %1 中写有密码项 database/password,程序不使用这样的设置文件。请删去该项,把密码写入本机的 ~/.pgpass 文件。";
    QTest::newRow("no database name") << "[database]\nhost=db.example\n" << "数据库设置文件 %1 的 [database] 中没有写数据库名 dbname。";
    QTest::newRow("no [database] group") << "host=db.example\ndbname=sorvane\n" << "数据库设置文件 %1 的 [database] 中没有写数据库名 dbname。";
    QTest::newRow("port not a number") << head + "port=54x\n" << "数据库设置文件 %1 中的端口 port 不正确。";
    QTest::newRow("port out of range") << head + "port=70000\n" << "数据库设置文件 %1 中的端口 port 不正确。";
    QTest::newRow("unknown ssl mode") << head + "sslmode=sometimes\n"
                                      << "数据库设置文件 %1 中的 sslmode 不正确,可用的值: disable, allow, prefer, require, verify-ca, verify-full。";
    QTest::newRow("misspelt key") << head + "hots=db2\n" << "数据库设置文件 %1 的 [database] 中有不认识的设置项 hots。";
    QTest::newRow("cannot be read") << "" << "无法读取数据库设置文件 %1,请检查该文件及其权限。";
    const QString notPlain = "数据库设置文件 %1 中 %2 的值不是单纯的名称(不能含空格、等号、引号、反斜杠、@ 或 ://),程序不使用这样的设置文件。";
    QTest::newRow("second setting after a blank") << "[database]\nhost=db.example\ndbname=sorvane password=Geheim123\n"
                                                  << notPlain.arg("%1", "dbname");
    QTest::newRow("quoted setting in user") << head + "user=desk' password='Geheim123\n" << notPlain.arg("%1", "user");
    QTest::newRow("double quotes around a blank") << head + "user=\"desk password=Geheim123\"\n" << notPlain.arg("%1", "user");
    QTest::newRow("quote left open") << head + "user=\"Geheim123\nport=5432\n" << notPlain.arg("%1", "user");
    QTest::newRow("equals sign") << head + "sslmode=require=Geheim123\n" << notPlain.arg("%1", "sslmode");
    QTest::newRow("address with a password") << "[database]\nhost=postgresql://desk:Geheim123@db.example\ndbname=sorvane\n"
                                             << notPlain.arg("%1", "host");
    QTest::newRow("tab") << head + "user=desk\tGeheim123\n" << notPlain.arg("%1", "user");
    // Escapes the settings reader turns into a blank, an equals sign or a quote.
    QTest::newRow("escaped blank and equals sign") << "[database]\nhost=db.example\ndbname=rth\\x20password\\x3dGeheim123\n"
                                                   << notPlain.arg("%1", "dbname");
    QTest::newRow("escaped quote") << head + "user=desk\\x27Geheim123\n" << notPlain.arg("%1", "user");
    QTest::newRow("credentials before the host") << "[database]\nhost=office1:Geheim123@127.0.0.1\ndbname=sorvane\n"
                                                 << notPlain.arg("%1", "host");
    QTest::newRow("a list of values") << head + "user=desk,Geheim123\n" << notPlain.arg("%1", "user");
}

void TestServerMode::unusableSettings()
{
    QFETCH(QString, conf);
    QFETCH(QString, message);
    FileFolder f;
    f.exec("insert into 院系专业 values ('文件中的院系', '')");
    if (conf.isEmpty())
        QVERIFY(QDir().mkdir(f.conf()));
    else
        writeFile(f.conf(), conf);
    MessageLog log;
    Database db;
    // As the windows do: a problem with the server is told through the message layer.
    QObject::connect(&db, &Database::connectionProblem, [](const QString &text) { Messages::show(nullptr, text); });
    QVERIFY(!db.open(f.path()));
    QVERIFY(db.onServer());
    RecordSet rs = db.query(Sql::selectDepartmentNames(db.dialect()));
    QVERIFY(rs.isNone());
    QVERIFY(rs.isEnd());
    QVERIFY(!db.execute(Sql::insertDepartment("甲")).ok);
    db.close();
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, message.arg(f.conf()));
    QCOMPARE(log.boxes[0].title, QString());
    QVERIFY(log.boxes[0].buttons == Messages::Buttons::Ok);
    QVERIFY(!log.boxes[0].text.contains("Geheim123"));
    QVERIFY(!db.lastError().contains("Geheim123"));
    // Told once: the next action fails in silence.
    QVERIFY(!db.open(f.path()));
    QCOMPARE(log.boxes.size(), 1);
    // The file beside the settings was not touched.
    QCOMPARE(QFile(f.conf()).exists(), true);
    db.close();
    QFile::remove(f.conf());
    QDir().rmdir(f.conf());
    QVERIFY(db.open(f.path()));
    QCOMPARE(roomNumbers(db.query(Sql::selectAllRooms(db.dialect()))), QStringList());
    QCOMPARE(db.query(Sql::selectDepartmentNames(db.dialect())).text("院系分类"), QString("文件中的院系"));
}

// Through a real page: the first failing action names the server (host:port/database) before
// its own failure message; later ones show only their own. When the server comes back the page
// works, and a new outage is reported again.
void TestServerMode::unreachableServerIsNamedOnceByTheFirstFailingAction()
{
    FileFolder f;
    const QString socketDir = f.dir.filePath("no-server");
    writeFile(f.conf(), QStringLiteral("[database]\nhost=%1\nport=5999\ndbname=nowhere\nuser=desk\n").arg(socketDir));
    const QString named = QStringLiteral("无法连接数据库服务器 %1:5999/nowhere,请检查网络和服务器设置。").arg(socketDir);
    MessageLog log;
    MainWindow w(f.dir.path());
    TestSupport::child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(3);
    auto *edit = TestSupport::child<QLineEdit>(&w, "编辑框_院系分类添加");
    auto *add = TestSupport::child<QPushButton>(&w, "按钮_院系分类添加");
    TestSupport::typeInto(edit, "新院系");
    TestSupport::click(add);
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(log.boxes[0].text, named);
    QCOMPARE(log.boxes[1].text, QString("添加失败!"));
    log.clear();
    TestSupport::click(add);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QString("添加失败!"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 2); // nothing created beside them

    if (!Workspace::onServer())
        return;
    const TestServer server = TestServer::fromEnvironment();
    Workspace ws;
    writeFile(f.conf(), serverConf(server, ws.serverDatabase()));
    log.clear();
    TestSupport::click(add);
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.rows("select 院系分类 from 院系专业"), QList<QStringList>({{"新院系"}}));
    writeFile(f.conf(), QStringLiteral("[database]\nhost=%1\nport=5999\ndbname=nowhere\nuser=desk\n").arg(socketDir));
    TestSupport::click(add);
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(log.boxes[0].text, named);
}

// A server that takes the connection and never answers: the action fails within the connect
// limit of the settings, names the server and changes nothing.
void TestServerMode::serverThatNeverAnswersFailsWithinTheConnectLimit()
{
    FileFolder f;
    Relay relay(Relay::Mode::Muted);
    writeFile(f.conf(), relay.conf(QStringLiteral("sorvane"), 2));
    MessageLog log;
    MainWindow w(f.dir.path());
    // The page's list, filled when the page is first shown, tries once and says nothing.
    TestSupport::child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(3);
    QCoreApplication::processEvents();
    const int before = relay.connections();
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_院系分类添加"), "新院系");
    QElapsedTimer waited;
    waited.start();
    TestSupport::click(TestSupport::child<QPushButton>(&w, "按钮_院系分类添加"));
    const qint64 ms = waited.elapsed();
    QVERIFY2(ms >= 1900 && ms < 4500, qPrintable(QString::number(ms)));
    QCOMPARE(relay.connections(), before + 1);
    QCOMPARE(log.boxes.size(), 2);
    QCOMPARE(log.boxes[0].text, QStringLiteral("无法连接数据库服务器 127.0.0.1:%1/sorvane,请检查网络和服务器设置。").arg(relay.port()));
    QCOMPARE(log.boxes[1].text, QString("添加失败!"));
}

// A server that stops answering in the middle of a statement (the statement arrives, its reply
// never comes back): the program cuts the link when the reply bound has passed, closes the
// connection and names the server. The server ends the abandoned session by itself once it has
// idled in its transaction past the limit, which rolls the write back and frees the rooms' lock;
// the same action then goes through.
void TestServerMode::serverSilentMidStatementFailsWithinTheReplyBound_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("ownMessages"); // the action's own, after the server is named
    QTest::addColumn<QString>("majorsAfter");     // the department's majors once the action has gone through
    QTest::newRow("write in a transaction") << "按钮_专业分类添加" << Sql::updateMajorList(MajorList::add("", "新专业"), "旧院系")
                                            << QStringList{"专业分类未保存,数据未作任何修改"} << "新专业|";
    QTest::newRow("read") << "按钮_院系分类刷新" << Sql::selectDepartments(Sql::Dialect::Server) << QStringList{} << "";
}

void TestServerMode::serverSilentMidStatementFailsWithinTheReplyBound()
{
    REQUIRE_SERVER();
    QFETCH(QString, button);
    QFETCH(QString, statement);
    QFETCH(QStringList, ownMessages);
    QFETCH(QString, majorsAfter);
    Workspace ws;
    ws.exec("insert into 院系专业 values ('旧院系', '')");
    Relay relay(Relay::Mode::Passing, TestServer::fromEnvironment());
    writeFile(QDir(ws.dir()).filePath("Sorvane.conf"), relay.conf(ws.serverDatabase()));
    const StatementLimit limit(1000);
    QCOMPARE(Database::replyBoundMs(), 1500);
    MessageLog log;
    MainWindow w(ws.dir());
    TestSupport::child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(3);
    auto *departments = TestSupport::child<QListWidget>(&w, "列表框1");
    TestSupport::click(TestSupport::child<QPushButton>(&w, "按钮_院系分类刷新"));
    QCOMPARE(departments->count(), 1);
    departments->setCurrentRow(0);
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_专业分类添加"), "新专业");
    relay.silenceAt(statement);
    QElapsedTimer waited;
    waited.start();
    TestSupport::click(TestSupport::child<QPushButton>(&w, button));
    const qint64 ms = waited.elapsed();
    QVERIFY2(ms >= 1400 && ms < 4000, qPrintable(QString::number(ms)));
    QStringList shown;
    for (const Messages::Box &box : log.boxes)
        shown << box.text;
    QCOMPARE(shown, QStringList{QStringLiteral("无法连接数据库服务器 127.0.0.1:%1/%2,请检查网络和服务器设置。")
                                    .arg(relay.port())
                                    .arg(ws.serverDatabase())}
                        + ownMessages);
    QTRY_COMPARE_WITH_TIMEOUT(ws.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' "
                                                       "and state like 'idle in transaction%%'")
                                            .arg(ws.serverDatabase())),
                              QString("0"), 5000);
    QCOMPARE(ws.rows("select 院系分类, 专业分类 from 院系专业"), QList<QStringList>({{"旧院系", ""}}));

    log.clear();
    TestSupport::click(TestSupport::child<QPushButton>(&w, button));
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(ws.rows("select 院系分类, 专业分类 from 院系专业"), QList<QStringList>({{"旧院系", majorsAfter}}));
    QCOMPARE(departments->count(), 1);
}

// The server takes a write (a check-in with its log row, committed) and its answer never comes
// back: the change is stored, so the program may not say that it failed. It says it cannot tell,
// and the next look shows it.
void TestServerMode::commitNeverAnsweredIsToldAsUnknown()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数,入住性别) values ('101',4,0,'男')");
    Relay relay(Relay::Mode::Passing, TestServer::fromEnvironment());
    writeFile(QDir(ws.dir()).filePath("Sorvane.conf"), relay.conf(ws.serverDatabase()));
    const StatementLimit limit(1000);
    MessageLog log;
    MainWindow w(ws.dir());
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_入住姓名"), "新生");
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_入住学号"), "N1");
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_入住房号"), "101");
    TestSupport::pick(TestSupport::child<QWidget>(&w, "组合框_入住性别"), 0);
    TestSupport::click(TestSupport::child<QPushButton>(&w, "按钮_登记入住"));
    QWidget *confirm = TestSupport::confirmWindow();
    QVERIFY(confirm);
    relay.silenceAt(QStringLiteral("COMMIT"));
    TestSupport::click(TestSupport::child<QPushButton>(confirm, "按钮1"));
    QStringList shown;
    for (const Messages::Box &box : log.boxes)
        shown << box.text;
    QCOMPARE(shown, (QStringList{QStringLiteral("无法连接数据库服务器 127.0.0.1:%1/%2,请检查网络和服务器设置。").arg(relay.port()).arg(ws.serverDatabase()),
                                 QStringLiteral("无法确认是否已保存,请查询后再试")}));
    // It was stored, whole.
    QCOMPARE(ws.rows("select 学号, 宿舍号 from 个人信息"), QList<QStringList>({{"N1", "101"}}));
    QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息 where 宿舍号 = '101'"), QString("1"));
    // The next look through the program shows it.
    log.clear();
    TestSupport::child<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(2);
    TestSupport::typeInto(TestSupport::child<QLineEdit>(&w, "编辑框_个人信息查询_按学号"), "N1");
    TestSupport::click(TestSupport::child<QPushButton>(&w, "按钮_个人信息查询"));
    QVERIFY(log.boxes.isEmpty());
    QCOMPARE(TestSupport::shownColumn(TestSupport::child<ReportListView>(&w, "超级列表框4"), 1), QStringList{"N1"});
}

// Sql::quote is right only while the server reads string literals the standard way. On a
// database configured the old way the program's own sessions still read them so; where the
// request does not arrive (a pool in between that drops session options), nothing is run.
void TestServerMode::literalsAreReadTheStandardWayOrNothingRuns()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.execAll({QStringLiteral("alter database \"%1\" set standard_conforming_strings = off").arg(ws.serverDatabase()),
                "insert into 院系专业 values ('甲', ''), ('乙', '')"});
    const QString hostile = "\\' or 1=1 --";
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    QVERIFY(db.execute(Sql::insertDepartment(hostile)).ok);
    QVERIFY(db.execute(Sql::insertDepartment("a\\b")).ok);
    QCOMPARE(db.execute(Sql::deleteDepartment(hostile)).rowsChanged, 1);
    db.close();
    QCOMPARE(ws.rows("select 院系分类 from 院系专业 order by 院系分类"), QList<QStringList>({{"a\\b"}, {"乙"}, {"甲"}}));

    Relay relay(Relay::Mode::DroppingOptions, TestServer::fromEnvironment());
    FileFolder f;
    writeFile(f.conf(), relay.conf(ws.serverDatabase()));
    MessageLog log;
    QObject::connect(&db, &Database::connectionProblem, [](const QString &text) { Messages::show(nullptr, text); });
    QVERIFY(!db.open(f.path()));
    QVERIFY(!db.isOpen());
    QVERIFY(!db.execute(Sql::deleteDepartment(hostile)).ok);
    QCOMPARE(relay.connections(), 1);
    QCOMPARE(log.boxes.size(), 1);
    QCOMPARE(log.boxes[0].text, QStringLiteral("数据库服务器 127.0.0.1:%1/%2 的 standard_conforming_strings 设置为 off,"
                                               "程序在这样的连接上不能安全地保存数据,没有执行任何操作。请服务器管理员把它设为 on。")
                                    .arg(relay.port())
                                    .arg(ws.serverDatabase()));
    QCOMPARE(ws.rows("select count(*) from 院系专业"), QList<QStringList>({{"3"}}));
}

// The same keys find the same rows on the server as in the file, in the same order: a
// backslash is an ordinary character, % and _ are wildcards, ASCII letters match either case,
// other letters only their own.
void TestServerMode::searchesMatchAsOnTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("backslash") << "\\" << QStringList{"a\\b", "A\\B"};
    QTest::newRow("backslash before a letter") << "a\\b" << QStringList{"a\\b", "A\\B"};
    QTest::newRow("backslash before a wildcard") << "\\%" << QStringList{"a\\b", "A\\B"};
    QTest::newRow("lower case finds upper") << "a" << QStringList{"a\\b", "A\\B"};
    QTest::newRow("percent is a wildcard") << "x%y" << QStringList{"x%y", "x_y", "xzzy"};
    QTest::newRow("underscore is one character") << "x_y" << QStringList{"x%y", "x_y"};
    QTest::newRow("quote") << "O'" << QStringList{"O'1"};
    QTest::newRow("non-ASCII letters keep their case") << "ä" << QStringList{"ä1"};
    QTest::newRow("Chinese") << "楼" << QStringList{"东楼101"};
    QTest::newRow("empty key finds all") << "" << QStringList{"a\\b", "A\\B", "x%y", "x_y", "xzzy", "O'1", "ä1", "Ä2", "东楼101"};
}

void TestServerMode::searchesMatchAsOnTheFile()
{
    REQUIRE_SERVER();
    QFETCH(QString, key);
    QFETCH(QStringList, found);
    Workspace ws;
    FileFolder f;
    const QStringList numbers{"a\\b", "A\\B", "x%y", "x_y", "xzzy", "O'1", "ä1", "Ä2", "东楼101"};
    Database server, file;
    QVERIFY(server.open(ws.databasePath()));
    QVERIFY(server.onServer());
    QVERIFY(file.open(f.path()));
    // Each connection keeps its own dialect, whichever opened last.
    QCOMPARE(server.dialect(), Sql::Dialect::Server);
    QCOMPARE(file.dialect(), Sql::Dialect::File);
    for (const QString &n : numbers) {
        QVERIFY(server.execute(Sql::insertRoom({.roomNo = n, .gender = "", .telephone = "", .capacity = 4, .facilities = "", .networkPort = n})).ok);
        QVERIFY(file.execute(Sql::insertRoom({.roomNo = n, .gender = "", .telephone = "", .capacity = 4, .facilities = "", .networkPort = n})).ok);
    }
    server.close();
    file.close();
    // Each statement is built after its connection opened, as the handlers build theirs.
    QVERIFY(file.open(f.path()));
    const QStringList onFile = roomNumbers(file.query(Sql::selectRoomsByNumber(file.dialect(), key)));
    const QStringList onFileByPort = roomNumbers(file.query(Sql::selectRoomsByPort(file.dialect(), key)));
    file.close();
    QVERIFY(server.open(ws.databasePath()));
    const QStringList onServer = roomNumbers(server.query(Sql::selectRoomsByNumber(server.dialect(), key)));
    const QStringList onServerByPort = roomNumbers(server.query(Sql::selectRoomsByPort(server.dialect(), key)));
    server.close();
    QCOMPARE(onFile, found);
    QCOMPARE(onServer, found);
    QCOMPARE(onServerByPort, onFileByPort);
}

// The member list of the room search runs a query while another record set is being walked,
// and statements run in between; on the server each record set keeps all its rows.
void TestServerMode::severalRecordSetsAtOnce()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,2),('102',6,1),('103',2,0)",
                "insert into 个人信息(学号,姓名,宿舍号) values ('1','甲','101'),('2','乙','101'),('3','丙','102')"});
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    RecordSet rooms = db.query(Sql::selectAllRooms(db.dialect()));
    QStringList seen;
    for (rooms.moveFirst(); !rooms.isEnd(); rooms.moveNext()) {
        RecordSet members = db.query(Sql::selectResidentsByRoom(db.dialect(), rooms.text("宿舍号")));
        QString names;
        for (members.moveFirst(); !members.isEnd(); members.moveNext())
            names += members.text("姓名") + ",";
        members.close();
        QVERIFY(db.execute(Sql::updateRoom({.roomNo = rooms.text("宿舍号"), .gender = "男", .telephone = "t", .capacity = rooms.integer("可住人数"), .facilities = "f", .networkPort = "p"})).ok);
        seen << rooms.text("宿舍号") + ":" + QString::number(rooms.integer("可住人数") - rooms.integer("已住人数")) + ":" + names;
    }
    QCOMPARE(seen, QStringList({"101:2:甲,乙,", "102:5:丙,", "103:2:"}));
    QCOMPARE(db.query(Sql::countRooms()).anyAsText("宿舍号"), QString("3"));
    QCOMPARE(db.query(Sql::countResidents()).anyAsText("学号"), QString("3"));
    db.close();
}

// A row that is changed keeps its place: the lists show rows in the order they were stored, as
// they do on the file.
void TestServerMode::listsKeepTheStoredOrder()
{
    REQUIRE_SERVER();
    Workspace ws;
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    for (const QString &n : {"103", "101", "102"})
        QVERIFY(db.execute(Sql::insertRoom({.roomNo = n, .gender = "", .telephone = "", .capacity = 4, .facilities = "", .networkPort = ""})).ok);
    QVERIFY(db.execute(Sql::updateOccupancy(1, "103")).ok);
    QVERIFY(db.execute(Sql::updateRoom({.roomNo = "101", .gender = "女", .telephone = "t", .capacity = 6, .facilities = "f", .networkPort = "p"})).ok);
    QCOMPARE(roomNumbers(db.query(Sql::selectAllRooms(db.dialect()))), QStringList({"103", "101", "102"}));
    QCOMPARE(roomNumbers(db.query(Sql::selectRoomsByNumber(db.dialect(), "10"))), QStringList({"103", "101", "102"}));
    for (const QString &d : {"乙", "甲"})
        QVERIFY(db.execute(Sql::insertDepartment(d)).ok);
    QVERIFY(db.execute(Sql::updateMajorList("x|", "乙")).ok);
    RecordSet departments = db.query(Sql::selectDepartments(db.dialect()));
    QCOMPARE(departments.text("院系分类"), QString("乙"));
    db.close();
}

// A desk keeps its link between actions: the actions after the first pay no connection, also
// those of a window's own connection. A session the server ends meanwhile (as when it restarts)
// is noticed before the next action, which connects anew without bothering the user.
void TestServerMode::linkIsKeptBetweenActionsAndMadeAnewWhenTheServerEndsIt()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,2)");
    Relay relay(Relay::Mode::Passing, TestServer::fromEnvironment());
    writeFile(QDir(ws.dir()).filePath("Sorvane.conf"), relay.conf(ws.serverDatabase()));
    Database db;
    QStringList problems;
    QObject::connect(&db, &Database::connectionProblem, [&problems](const QString &text) { problems << text; });
    const auto oneAction = [&](Database &db) {
        QVERIFY(db.open(ws.databasePath()));
        QVERIFY(db.isOpen());
        QVERIFY(db.beginRead());
        QCOMPARE(db.query(Sql::selectOccupancy("101")).integer("已住人数"), 2);
        const Result<bool> history = StayHistory::exists(db);
        QVERIFY(history.outcome.ok);
        QVERIFY(history.value);
        QVERIFY(db.commit());
        db.close();
        QVERIFY(!db.isOpen());
    };
    for (int action = 0; action < 3; ++action)
        oneAction(db);
    {
        Database window; // as a window of its own connects
        oneAction(window);
    }
    oneAction(db);
    QCOMPARE(relay.connections(), 1);

    ws.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1' and application_name='sorvane'")
                .arg(ws.serverDatabase()));
    QTRY_COMPARE(ws.rows(QStringLiteral("select count(*) from pg_stat_activity where datname='%1' and application_name='sorvane'")
                             .arg(ws.serverDatabase())),
                 QList<QStringList>({{"0"}}));
    QTest::qWait(50); // the server's farewell reaches the idle link
    oneAction(db);
    oneAction(db);
    QCOMPARE(relay.connections(), 2);
    QVERIFY(problems.isEmpty());
}

// A write the server refuses for a conflict with another desk's (a serialization failure or a
// deadlock) is run again, at most three times; a fourth refusal is told as busy and stores
// nothing. Both kinds of write: a check-in (one statement on the server) and a write transaction.
void TestServerMode::conflictsAreRetriedThreeTimes_data()
{
    QTest::addColumn<bool>("checkIn"); // else the removal of a department, a write transaction
    QTest::addColumn<QString>("state"); // the refusal's SQLSTATE
    QTest::addColumn<int>("refusals");
    QTest::newRow("check-in refused three times") << true << "40001" << 3;
    QTest::newRow("check-in refused four times") << true << "40001" << 4;
    QTest::newRow("transaction in a deadlock three times") << false << "40P01" << 3;
    QTest::newRow("transaction refused four times") << false << "40001" << 4;
}

void TestServerMode::conflictsAreRetriedThreeTimes()
{
    REQUIRE_SERVER();
    QFETCH(bool, checkIn);
    QFETCH(QString, state);
    QFETCH(int, refusals);
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,0)");
    ws.exec("insert into 院系专业(院系分类) values ('旧院系')");
    // Each attempt draws a number; the first `refusals` attempts are refused (a sequence keeps
    // counting through a rollback).
    ws.exec("create sequence attempts");
    ws.exec(QStringLiteral("create function refuse_some() returns trigger language plpgsql as $$ begin "
                           "if nextval('attempts') <= %1 then raise exception 'conflict' using errcode = '%2'; end if; "
                           "return null; end $$")
                .arg(refusals)
                .arg(state));
    ws.exec(QStringLiteral("create trigger refuse_some after insert or delete on %1 for each row execute function refuse_some()")
                .arg(checkIn ? "个人信息" : "院系专业"));
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    PendingCheckIn record;
    record.StudentNo = "N1";
    record.Name = "新生";
    record.RoomNo = "101";
    record.Gender = "男";
    record.CheckInTime = QDateTime::currentDateTime();
    const Outcome done = checkIn ? Residents::checkIn(db, record) : Departments::remove(db, "旧院系");
    db.close();
    const bool stored = refusals <= 3;
    QCOMPARE(done.ok, stored);
    if (!stored)
        QCOMPARE(done.cause, Cause::Busy);
    QCOMPARE(ws.scalar("select last_value from attempts"), QString::number(stored ? refusals + 1 : 4));
    QCOMPARE(ws.scalar("select count(*) from 个人信息"), QString::number(checkIn && stored ? 1 : 0));
    QCOMPARE(ws.scalar("select 已住人数 from 宿舍信息"), QString::number(checkIn && stored ? 1 : 0));
    QCOMPARE(ws.scalar("select count(*) from 院系专业"), QString::number(!checkIn && stored ? 0 : 1));
}

// On the server as on the file, one desk's write transaction holds off another's until it ends:
// the other waits its time and then fails, changing nothing; reads go on meanwhile.
void TestServerMode::writeTransactionsFollowOneAnother()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,2)");
    Database first, second;
    QVERIFY(first.open(ws.databasePath()));
    QVERIFY(second.open(ws.databasePath()));
    QVERIFY(first.beginWrite());
    QVERIFY(first.execute(Sql::updateOccupancy(3, "101")).ok);

    QElapsedTimer t;
    t.start();
    QVERIFY(!second.beginWrite());
    QVERIFY(t.elapsed() >= Database::busyTimeoutMs() - 50); // it waited before giving up
    QVERIFY(!second.inTransaction());
    QCOMPARE(second.query(Sql::selectOccupancy("101")).integer("已住人数"), 2); // reads go on
    QVERIFY(!second.execute(Sql::updateRoom({.roomNo = "101", .gender = "", .telephone = "", .capacity = 8, .facilities = "", .networkPort = ""})).ok);    // writes wait, then fail

    QVERIFY(first.commit());
    QVERIFY(second.beginWrite());
    QCOMPARE(second.query(Sql::selectOccupancy("101")).integer("已住人数"), 3);
    second.close(); // rolls back
    first.close();
    QCOMPARE(ws.rows("select 可住人数, 已住人数 from 宿舍信息"), QList<QStringList>({{"4", "3"}}));
}

// A statement refused half-way through a check-in or check-out leaves nothing half-done: the
// server rolls the whole transaction back, and a commit after a failed statement is a failure.
void TestServerMode::failureHalfWayStoresNothing()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,1)",
                "insert into 个人信息(学号,姓名,宿舍号) values ('1','甲','101')",
                "create function refuse() returns trigger language plpgsql as $$ begin raise exception 'refused'; end $$",
                "create trigger refuse before update on 宿舍信息 for each row execute function refuse()"});
    const QString before = ws.snapshot();
    Database db;
    QVERIFY(db.open(ws.databasePath()));
    PendingCheckIn record;
    record.StudentNo = "2";
    record.Name = "乙";
    record.RoomNo = "101";
    record.CheckInTime = QDateTime::currentDateTime();
    QVERIFY(!Residents::checkIn(db, record).ok);
    const Outcome checkedOut = Residents::checkOut(db, "1");
    QVERIFY(!checkedOut.ok && checkedOut.cause != Cause::NoSuchRow);
    QVERIFY(db.beginWrite());
    QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
    QVERIFY(!db.execute(Sql::updateOccupancy(2, "101")).ok);
    QVERIFY(!db.commit());
    db.close();
    QCOMPARE(ws.snapshot(), before);
}

// Two processes, each running 500 check-ins and check-outs on the same three rooms at once:
// afterwards every room's count has moved exactly as far as its number of residents.
void TestServerMode::twoDesksLoseNoCount()
{
    REQUIRE_SERVER();
    Workspace ws;
    ws.execAll({"insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',8,2),('102',8,0),('103',8,5)",
                "insert into 个人信息(学号,姓名,宿舍号) values ('a','甲','101'),('b','乙','101')"});
    const QMap<QString, int> before = countMinusResidents(ws);
    const QString worker = QStringLiteral(SORVANE_BINARY_DIR "/tests/server_desk");
    QProcess desks[2];
    for (int i = 0; i < 2; ++i) {
        desks[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        desks[i].start(worker, {ws.dir(), QString::number(i + 1), "500", "101,102,103"});
    }
    QStringList figures;
    for (QProcess &desk : desks) {
        QVERIFY(desk.waitForFinished(240000));
        QCOMPARE(desk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desk.exitCode(), 0);
        figures << QString::fromUtf8(desk.readAllStandardOutput()).trimmed();
    }
    qInfo("%s", qPrintable(figures.join("; ")));
    QCOMPARE(countMinusResidents(ws), before);
    const int residents = ws.scalar("select count(*) from 个人信息").toInt();
    QVERIFY(residents > 2); // both desks did work
    QCOMPARE(ws.scalar("select sum(已住人数) from 宿舍信息").toInt(), 7 + residents - 2);
}

// The copying tool: every row of a file, in the file's order and with every character, goes
// to an empty server database; a database that holds rows is refused and left as it was.
void TestServerMode::copyToolMovesEveryRow()
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::fromEnvironment();
    FileFolder f;
    const QString hostile = "'; delete from 宿舍信息; --";
    {
        Database db;
        QVERIFY(db.open(f.path()));
        QVERIFY(db.execute(Sql::insertRoom({.roomNo = "102", .gender = "女", .telephone = "a\\b", .capacity = 4, .facilities = "It's\n热水器", .networkPort = "%_"})).ok);
        QVERIFY(db.execute(Sql::insertRoom({.roomNo = "101", .gender = "男", .telephone = "", .capacity = 6, .facilities = "", .networkPort = ""})).ok);
        QVERIFY(db.execute(Sql::insertRoom({.roomNo = hostile, .gender = "", .telephone = "", .capacity = -1, .facilities = "😀\t", .networkPort = ""})).ok);
        QVERIFY(db.execute(Sql::updateOccupancy(3, "102")).ok);
        QVERIFY(db.execute(Sql::insertResident({"2006010001", "王伟", "102", "男", "经济技术分院", "电子商务", "2006级1班", "866", "2008-09-01 08:00:00"})).ok);
        QVERIFY(db.execute(Sql::insertResident({"O'1", "", "", "", "", "", "", "", ""})).ok);
        QVERIFY(db.execute(Sql::insertDepartment("乙")).ok);
        QVERIFY(db.execute(Sql::insertDepartment("甲")).ok);
        QVERIFY(db.execute(Sql::updateMajorList("A|B|", "甲")).ok);
        // An account, and the log row its making left.
        QVERIFY(Accounts::create(db, hostile, "password-1", Role::Admin).ok);
        db.close();
    }
    f.exec("insert into 个人信息(学号) values ('nulls')");
    // Stays that ended: copied in the order of their keys, not of storing.
    f.exec("insert into 住宿记录(记录号,学号,姓名,宿舍号,入住日期,迁出日期,迁出方式) values (7,'2005010002','李娜','101','2005-09-01 08:00:00','2006-07-01 08:00:00','调宿')");
    f.exec("insert into 住宿记录(记录号,学号,姓名,宿舍号,入住日期,迁出日期,迁出方式) values (3,'2005010001','张强','102','2005-09-01 08:00:00','2006-07-01 09:00:00','迁出')");
    const QString target = server.createDatabase();
    server.createTables(target);
    const QString conf = f.dir.filePath("server.conf");
    writeFile(conf, serverConf(server, target));
    const QString tool = QStringLiteral(SORVANE_BINARY_DIR "/sorvane/sorvane-copy-to-server");

    QProcess run;
    run.start(tool, {"--conf", conf, f.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const QString said = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(said.contains("宿舍信息 3 行,个人信息 3 行,院系专业 2 行,住宿记录 2 行"), qPrintable(said));
    QVERIFY2(said.contains("账号 1 行,操作日志 1 行"), qPrintable(said));

    // The program on the server sees what it saw in the file.
    const auto everything = [](const QString &path) {
        Database db;
        db.open(path);
        QStringList out;
        for (RecordSet rs = db.query(Sql::selectAllRooms(db.dialect())); !rs.isEnd(); rs.moveNext())
            out << QStringList{rs.text("宿舍号"), QString::number(rs.integer("可住人数")), QString::number(rs.integer("已住人数")),
                               rs.text("宿舍设施"), rs.text("宿舍电话"), rs.text("网线端口"), rs.text("入住性别")}.join('|');
        for (RecordSet rs = db.query(Sql::selectResidentsByStudentNo(db.dialect(), "")); !rs.isEnd(); rs.moveNext())
            out << QStringList{rs.text("学号"), rs.text("姓名"), rs.text("宿舍号"), rs.text("性别"), rs.text("院系"),
                               rs.text("专业"), rs.text("班级"), rs.text("个人联系方式"), rs.text("入住日期")}.join('|');
        for (RecordSet rs = db.query(Sql::selectDepartments(db.dialect())); !rs.isEnd(); rs.moveNext())
            out << rs.text("院系分类") + "|" + rs.text("专业分类");
        return out;
    };
    FileFolder onServer;
    writeFile(onServer.conf(), serverConf(server, target));
    const QStringList fromFile = everything(f.path());
    QCOMPARE(fromFile.size(), 8);
    QCOMPARE(everything(onServer.path()), fromFile);
    {
        // The account signs in there, and the log's chain still checks.
        Database db;
        QVERIFY(db.open(onServer.path()));
        Accounts::Throttle throttle;
        QVERIFY(Accounts::signIn(db, hostile, "password-1", throttle).outcome.ok);
        const Result<OperationLog::Check> check = OperationLog::verify(db);
        QVERIFY(check.ok());
        QVERIFY(check.value.intact);
        QCOMPARE(check.value.rows, 2); // the copied row and the login's
        db.close();
    }
    QSqlDatabase::removeDatabase("check");
    {
        QVERIFY(server.connect("check", target));
        QSqlQuery q(QSqlDatabase::database("check"));
        QVERIFY(q.exec("select count(*) from 个人信息 where 姓名 is null and 学号 = 'nulls'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // a missing value stays missing
        QVERIFY(q.exec("select 学号, 姓名, 迁出方式, 性别 is null from 住宿记录 order by 记录号"));
        QStringList stays;
        while (q.next())
            stays << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join('|');
        QCOMPARE(stays, (QStringList{"2005010001|张强|迁出|true", "2005010002|李娜|调宿|true"}));
    }
    QSqlDatabase::removeDatabase("check");

    // A second run finds rows there and refuses, changing nothing.
    run.start(tool, {"--conf", conf, f.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 3);
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("已有 3 行数据,拒绝复制"));
    QCOMPARE(everything(onServer.path()), fromFile);
    server.dropDatabase(target);
}

// What would not arrive exactly is not copied at all: a fraction in a whole-number column, or a
// server database without the tables. Settings with a password are refused before anything.
void TestServerMode::copyToolRefusesWhatItCannotCopyExactly()
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::fromEnvironment();
    FileFolder f;
    f.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,1),('102',6.7,0)");
    const QString tool = QStringLiteral(SORVANE_BINARY_DIR "/sorvane/sorvane-copy-to-server");
    const QString withTables = server.createDatabase();
    server.createTables(withTables);
    const QString withoutTables = server.createDatabase();

    QProcess run;
    writeFile(f.conf(), serverConf(server, withTables)); // beside the file: used without --conf
    run.start(tool, {f.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("第 2 行的 可住人数 不是整数: 6.7"));

    writeFile(f.conf(), serverConf(server, withoutTables));
    run.start(tool, {f.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("schema-postgresql.sql"));

    // A server database made before the stay history takes a file without history, but not the
    // history of a file that has some.
    const QString beforeHistory = server.createDatabase();
    server.createTables(beforeHistory);
    {
        QVERIFY(server.connect("old", beforeHistory));
        QSqlQuery q(QSqlDatabase::database("old"));
        QVERIFY(q.exec("drop table 住宿记录"));
    }
    QSqlDatabase::removeDatabase("old");
    FileFolder good;
    good.exec("insert into 宿舍信息(宿舍号,可住人数,已住人数) values ('101',4,0)");
    good.exec("insert into 住宿记录(学号,迁出日期,迁出方式) values ('2005010001','2006-07-01 08:00:00','迁出')");
    writeFile(good.conf(), serverConf(server, beforeHistory));
    run.start(tool, {good.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(QString::fromUtf8(run.readAllStandardError()).contains("upgrade-postgresql-history.sql"));
    good.exec("delete from 住宿记录");
    run.start(tool, {good.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(QString::fromUtf8(run.readAllStandardOutput()).contains("宿舍信息 1 行,个人信息 0 行,院系专业 0 行,住宿记录 0 行"));
    server.dropDatabase(beforeHistory);

    writeFile(f.conf(), serverConf(server, withTables) + "password=Geheim123\n");
    run.start(tool, {f.path()});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 2);
    const QString said = QString::fromUtf8(run.readAllStandardError());
    QVERIFY(said.contains("密码项"));
    QVERIFY(!said.contains("Geheim123"));

    {
        QVERIFY(server.connect("check", withTables));
        QSqlQuery q(QSqlDatabase::database("check"));
        QVERIFY(q.exec("select count(*) from 宿舍信息") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase("check");
    server.dropDatabase(withTables);
    server.dropDatabase(withoutTables);
}

SORVANE_TEST_MAIN(TestServerMode)
#include "test_server.moc"
