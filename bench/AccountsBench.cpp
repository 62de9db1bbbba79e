// What accounts and the operation log cost: each write of the core on a big school's file, with
// nobody signed in (the log row names "—") and with a signed-in account (its role read from the
// accounts first), against the log row's own work; the login (an Argon2id check with the
// interactive limits); and the log window's searches over a log of a million rows.
//
//   sorvane-bench-accounts [--scale 4] [--log-rows 1000000] [--runs 9] [--work DIR]
//
// Times are medians of the runs, in milliseconds, elapsed. Each write is undone outside the clock
// (a check-in checked out again), so every run finds the same file.
#include "bench/Generator.h"
#include "core/Accounts.h"
#include "core/Departments.h"
#include "core/OperationLog.h"
#include "core/PendingCheckIn.h"
#include "core/Residents.h"
#include "core/Rooms.h"
#include "core/StayMoves.h"
#include "core/Transaction.h"
#include "pages/accounts/LogWindow.h"
#include "widgets/ReportListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Options {
    double scale = 4;
    qint64 logRows = 1'000'000;
    int runs = 9;
    QString work = QDir::temp().filePath(QStringLiteral("sorvane-bench-accounts"));
};

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs timed `runs` times with prepare and undo around it outside the clock; the median.
double timed(int runs, const std::function<void()> &prepare, const std::function<bool()> &act, const std::function<void()> &undo)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        const bool ok = act();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!ok)
            qFatal("a timed write failed");
        if (undo)
            undo();
    }
    return medianOf(times);
}

void must(const Outcome &o, const char *what)
{
    if (!o.ok)
        qFatal("%s: %s", what, qPrintable(o.detail));
}

// A resident of the school to move around, and a free room of the same gender.
struct Subjects {
    Sql::Resident resident;
    QString freeRoom;
};

Subjects pickSubjects(Database &db)
{
    Subjects s;
    const Result<Residents::List> some = Residents::search(db, Residents::Field::StudentNo, QString(), 1);
    if (!some.ok() || some.value.empty())
        qFatal("no resident to move");
    s.resident = some.value.front();
    const Result<StayMoves::ChangeChoices> choices = StayMoves::changeChoices(db, s.resident.studentNo);
    if (!choices.ok() || choices.value.freeRooms.empty())
        qFatal("no free room to move into");
    s.freeRoom = choices.value.freeRooms.front().roomNo;
    return s;
}

// The log of `rows` rows spread over the last year, with its chain, written in one transaction.
void fillLog(Database &db, qint64 rows)
{
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    const qint64 spanSecs = 365LL * 24 * 3600;
    const QStringList actions{QStringLiteral("入住"), QStringLiteral("迁出"), QStringLiteral("调宿"), QStringLiteral("修改学生信息")};
    must(inWriteTransaction(db, [&] {
             must(db.execute(QStringLiteral("delete from 操作日志")), "emptying the log");
             QByteArray previous;
             for (qint64 n = 1; n <= rows; ++n) {
                 const QStringList fields{start.addSecs(spanSecs * n / rows).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          QStringLiteral("desk%1").arg(n % 7),
                                          QStringLiteral("PC-%1").arg(n % 3),
                                          actions[int(n % actions.size())],
                                          QStringLiteral("2022%1").arg(n % 80'000, 6, 10, QLatin1Char('0')),
                                          QString::number(100 + n % 20'000),
                                          QStringLiteral("第%1次").arg(n)};
                 const QByteArray hash = OperationLog::chainHash(previous, n, fields);
                 QVariantList values{n};
                 for (const QString &f : fields)
                     values << f;
                 values << QString::fromLatin1(hash);
                 const Outcome o = db.execute(Sql::insertLogRow(), values);
                 if (!o.ok)
                     return o;
                 previous = hash;
             }
             return Outcome::success();
         }),
         "filling the log");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--scale"))
            o.scale = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--log-rows"))
            o.logRows = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--runs"))
            o.runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--work"))
            o.work = args[i + 1];
    }
    QDir().mkpath(o.work);
    const QString path = QDir(o.work).filePath(QStringLiteral("accounts.mdb"));
    BenchData::generate(SORVANE_EMPTY_DB, path.toStdString(), o.scale);
    std::printf("accounts and log at scale %g, %d runs each (median, ms)\n\n", o.scale, o.runs);

    Database db;
    if (!db.open(path))
        qFatal("cannot open %s", qPrintable(path));
    const Subjects s = pickSubjects(db);
    const Actor desk{QStringLiteral("宿管员甲"), Role::Desk, QStringLiteral("bench")};

    // The writes, each with its undo outside the clock.
    struct Write {
        const char *name;
        std::function<void()> prepare;
        std::function<bool()> act;
        std::function<void()> undo;
    };
    PendingCheckIn newcomer;
    newcomer.StudentNo = QStringLiteral("B0000001");
    newcomer.Name = QStringLiteral("新生");
    newcomer.Gender = s.resident.gender;
    newcomer.RoomNo = s.freeRoom;
    newcomer.CheckInTime = QDateTime::currentDateTime();
    const Residents::Details same{s.resident.studentNo, s.resident.name, s.resident.gender, s.resident.department,
                                  s.resident.major, s.resident.gradeClass, s.resident.contact};
    Residents::Details changed = same;
    changed.contact = QStringLiteral("13900000000");
    const std::vector<Write> writes{
        {"入住", {}, [&] { return Residents::checkIn(db, newcomer).ok; }, [&] { must(Residents::checkOut(db, newcomer.StudentNo), "undo"); }},
        {"迁出", [&] { must(Residents::checkIn(db, newcomer), "prepare"); }, [&] { return Residents::checkOut(db, newcomer.StudentNo).ok; }, {}},
        {"调宿",
         {},
         [&] { return StayMoves::changeRoom(db, s.resident.studentNo, s.freeRoom, {}).reason == StayMoves::Reason::Done; },
         [&] {
             if (StayMoves::changeRoom(db, s.resident.studentNo, s.resident.roomNo, {true, true}).reason != StayMoves::Reason::Done)
                 qFatal("undo of the room change");
         }},
        {"修改学生信息",
         {},
         [&] { return Residents::correct(db, s.resident.studentNo, changed, true).verdict == Residents::Correction::Verdict::Done; },
         [&] { Residents::correct(db, s.resident.studentNo, same, true); }},
        {"房间信息录入",
         {},
         [&] { return Rooms::registerRoom(db, {.roomNo = "B-1", .gender = "男", .capacity = 4}).ok; },
         [&] { must(Rooms::deleteRoom(db, QStringLiteral("B-1")), "undo"); }},
        {"院系添加", {}, [&] { return Departments::add(db, QStringLiteral("新院系")).ok; },
         [&] { must(Departments::remove(db, QStringLiteral("新院系")), "undo"); }},
    };

    // The log row's own work: a write transaction changing one row (which every write pays: the
    // lock, the journal, the sync), with and without the log row beside it.
    int touched = 0;
    const auto touch = [&] {
        return QStringLiteral("update 宿舍信息 set 网线端口 = '%1' where 宿舍号 = '").arg(++touched) + Sql::quote(s.freeRoom) + u'\'';
    };
    const double bareTx = timed(o.runs, {}, [&] { return inWriteTransaction(db, [&] { return db.execute(touch()); }).ok; }, {});
    const double rowTx = timed(o.runs, {}, [&] {
        return inWriteTransaction(db, [&] {
                   const Outcome logged = OperationLog::record(db, Action::EditRoom);
                   return logged.ok ? db.execute(touch()) : logged;
               }).ok;
    }, {});
    // The row's work inside a transaction already open: 200 rows appended, then rolled back.
    std::vector<double> perRow;
    for (int r = 0; r < o.runs; ++r) {
        WriteTransaction tx(db);
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < 200; ++k)
            must(OperationLog::record(db, Action::EditRoom), "log row");
        perRow.push_back(double(clock.nsecsElapsed()) / 1e6 / 200);
    }
    const double logRow = medianOf(perRow);
    std::printf("a write transaction changing one row %.2f; with a log row beside it %.2f (difference %.2f); "
                "a log row inside an open transaction %.3f\n\n",
                bareTx, rowTx, rowTx - bareTx, logRow);

    std::printf("| write | no accounts | signed-in 宿管员 | log row's work | share of the write |\n|---|---|---|---|---|\n");
    // The two modes alternate run by run, so that a slow moment of a busy machine weighs on both:
    // the accounts are taken out of the table and put back outside the clock.
    must(Accounts::create(db, QStringLiteral("管理员甲"), QStringLiteral("bench-password-1"), Role::Admin), "first account");
    db.setActor({QStringLiteral("管理员甲"), Role::Admin, QStringLiteral("bench")});
    must(Accounts::create(db, desk.name, QStringLiteral("bench-password-2"), Role::Desk), "desk account");
    must(db.execute(QStringLiteral("create temporary table 账号备份 as select * from 账号")), "keeping the accounts");
    const auto accountsOut = [&] { must(db.execute(QStringLiteral("delete from 账号")), "accounts out"); };
    const auto accountsIn = [&] {
        must(db.execute(QStringLiteral("delete from 账号")), "accounts in");
        must(db.execute(QStringLiteral("insert into 账号 select * from 账号备份")), "accounts in");
    };
    for (const Write &w : writes) {
        std::vector<double> plain, signedIn;
        for (int r = 0; r < o.runs; ++r) {
            accountsOut();
            db.setActor(Actor::nobody());
            plain.push_back(timed(1, w.prepare, w.act, w.undo));
            accountsIn();
            db.setActor(desk);
            signedIn.push_back(timed(1, w.prepare, w.act, w.undo));
        }
        const double p = medianOf(plain), a = medianOf(signedIn);
        // The log row's work against the rest of the write (the write without it).
        const double share = logRow / std::max(0.001, p - logRow);
        std::printf("| %s | %.2f | %.2f | %.2f | %.1f %% %s |\n", w.name, p, a, logRow, share * 100,
                    share <= 0.10 ? "ok: <=10 %" : "MISSED: <=10 %");
    }
    accountsIn();

    // The login: the name read and the password checked against its Argon2id hash.
    Accounts::Throttle throttle;
    const double login = timed(std::min(o.runs, 5), {},
                               [&] { return Accounts::signIn(db, desk.name, QStringLiteral("bench-password-2"), throttle).outcome.ok; }, {});
    std::printf("\nlogin %.1f ms %s\n", login, login <= 500 ? "ok: <=500 ms" : "MISSED: <=500 ms");

    // The log window over a big log.
    QElapsedTimer filling;
    filling.start();
    fillLog(db, o.logRows);
    db.close();
    std::printf("\nlog of %lld rows written in %.1f s\n\n", o.logRows, double(filling.elapsed()) / 1000);
    Database::setSignedIn(desk);
    auto *window = new LogWindow(path);
    window->show();
    QApplication::processEvents();
    auto *byDate = window->findChild<QCheckBox *>(QStringLiteral("选择框_操作日志_按日期"));
    auto *from = window->findChild<QDateEdit *>(QStringLiteral("日期框_操作日志_起"));
    auto *to = window->findChild<QDateEdit *>(QStringLiteral("日期框_操作日志_止"));
    auto *account = window->findChild<QLineEdit *>(QStringLiteral("编辑框_操作日志_账号"));
    auto *student = window->findChild<QLineEdit *>(QStringLiteral("编辑框_操作日志_学号"));
    auto *room = window->findChild<QLineEdit *>(QStringLiteral("编辑框_操作日志_宿舍号"));
    auto *search = window->findChild<QPushButton *>(QStringLiteral("按钮_操作日志_查询"));
    auto *list = window->findChild<ReportListView *>(QStringLiteral("超级列表框_操作日志"));
    struct Search {
        const char *name;
        std::function<void()> set;
    };
    const QDate middle = QDate::currentDate().addDays(-180);
    const auto clear = [&] {
        byDate->setChecked(false);
        account->clear();
        student->clear();
        room->clear();
    };
    const std::vector<Search> searches{
        {"newest rows, no condition", [&] { clear(); }},
        {"one day", [&] { clear(); byDate->setChecked(true); from->setDate(middle); to->setDate(middle); }},
        {"one week", [&] { clear(); byDate->setChecked(true); from->setDate(middle); to->setDate(middle.addDays(6)); }},
        {"one 学号", [&] { clear(); student->setText(QStringLiteral("2022012345")); }},
        {"one room", [&] { clear(); room->setText(QStringLiteral("1234")); }},
        {"one account", [&] { clear(); account->setText(QStringLiteral("desk3")); }},
    };
    std::printf("| log window search (%lld rows) | rows shown | ms | target |\n|---|---|---|---|\n", o.logRows);
    for (const Search &q : searches) {
        q.set();
        const double ms = timed(o.runs, {}, [&] {
            search->click();
            QApplication::processEvents();
            return true;
        }, {});
        std::printf("| %s | %d | %.1f | %s |\n", q.name, list->rowCount(), ms, ms <= 200 ? "ok: <=200 ms" : "MISSED: <=200 ms");
    }
    delete window;

    // The chain's check reads every row once.
    Database check;
    check.open(path);
    QElapsedTimer verifying;
    verifying.start();
    const Result<OperationLog::Check> checked = OperationLog::verify(check);
    std::printf("\nchain check of %lld rows: %s in %.1f s\n", checked.value.rows, checked.value.intact ? "intact" : "BROKEN",
                double(verifying.elapsed()) / 1000);
    check.close();
    return checked.ok() && checked.value.intact ? 0 : 1;
}
