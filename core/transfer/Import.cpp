#include "core/transfer/Import.h"

#include "core/DateTimeText.h"
#include "core/Transaction.h"
#include "core/transfer/XlsxReader.h"
#include "data/ManagementStatements.h"
#include "data/Statements.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace Import {

namespace {

// The residents' fields by position.
enum { R学号, R姓名, R性别, R院系, R专业, R班级, R联系方式, R宿舍号 };
// The rooms' fields by position.
enum { H宿舍号, H可住人数, H入住性别, H宿舍电话, H网线端口, H宿舍设施 };

bool blankRow(const QStringList &row)
{
    for (const QString &cell : row) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A capacity as the room form would hold it: a whole number from 0 to 999, digits only.
bool wholeCapacity(const QString &text, qint32 &out)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    out = text.toInt();
    return true;
}

// How often the progress is reported: often enough for the bar, seldom enough not to matter.
constexpr int kProgressStep = 50;

} // namespace

QStringList fieldsOf(Kind kind)
{
    if (kind == Kind::Residents)
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("院系"),
                QStringLiteral("专业"), QStringLiteral("班级"), QStringLiteral("联系方式"), QStringLiteral("宿舍号")};
    return {QStringLiteral("宿舍号"), QStringLiteral("可住人数"), QStringLiteral("入住性别"), QStringLiteral("宿舍电话"),
            QStringLiteral("网线端口"), QStringLiteral("宿舍设施")};
}

QStringList requiredFieldsOf(Kind kind)
{
    if (kind == Kind::Residents)
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号")};
    return {QStringLiteral("宿舍号"), QStringLiteral("可住人数")};
}

Rows fromTable(const QList<QStringList> &table, Kind kind)
{
    Rows out;
    qsizetype headerAt = 0;
    while (headerAt < table.size() && blankRow(table[headerAt]))
        ++headerAt;
    const QStringList fields = fieldsOf(kind);
    QList<int> columnOf(fields.size(), -1);
    if (headerAt < table.size()) {
        const QStringList &header = table[headerAt];
        for (int c = 0; c < header.size(); ++c) {
            QString name = header[c].trimmed();
            if (kind == Kind::Residents && name == QStringLiteral("电话"))
                name = QStringLiteral("联系方式");
            const qsizetype f = fields.indexOf(name);
            if (f >= 0 && columnOf[f] < 0) // the first of two columns of one name counts
                columnOf[f] = c;
        }
    }
    QStringList missing;
    for (const QString &required : requiredFieldsOf(kind)) {
        if (columnOf[fields.indexOf(required)] < 0)
            missing << QStringLiteral("“%1”").arg(required);
    }
    if (!missing.isEmpty()) {
        out.cause = QStringLiteral("文件缺少%1列,未导入任何数据。").arg(missing.join(u'、'));
        return out;
    }
    for (qsizetype r = headerAt + 1; r < table.size(); ++r) {
        const QStringList &cells = table[r];
        if (blankRow(cells))
            continue;
        Row row;
        row.line = int(r + 1);
        for (int f = 0; f < fields.size(); ++f) {
            const int c = columnOf[f];
            row.values << (c >= 0 && c < cells.size() ? cells[c].trimmed() : QString());
        }
        out.rows << row;
    }
    return out;
}

Rows readFile(const QString &path, Kind kind, Csv::Encoding encoding)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("xlsx")) {
        const Xlsx::Sheet sheet = Xlsx::readFirstSheet(path);
        if (!sheet.cause.isEmpty())
            return {sheet.cause, {}, {}};
        return fromTable(sheet.rows, kind);
    }
    if (suffix != QStringLiteral("csv"))
        return {QStringLiteral("只能导入 .xlsx 或 .csv 文件。"), {}, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("无法读取文件 %1").arg(QFileInfo(path).fileName()), {}, {}};
    const Csv::Decoded decoded = Csv::decode(file.readAll(), encoding);
    if (!decoded.cause.isEmpty())
        return {decoded.cause, decoded.used, {}};
    Rows out = fromTable(Csv::parse(decoded.text), kind);
    out.encoding = decoded.used;
    return out;
}

namespace {

// Every room with what an import checks of it, handed to take with its number.
Outcome readRooms(Database &db, const std::function<void(const QString &, const Room &)> &take)
{
    return db.each(Sql::selectRoomsForImport(), [&take](const RecordSet &rs) {
        take(rs.text(QStringLiteral("宿舍号")), Room{rs.integer(QStringLiteral("可住人数")), rs.integer(QStringLiteral("已住人数")),
                                                  rs.text(QStringLiteral("入住性别"))});
    });
}

} // namespace

Result<Existing> readExisting(Database &db, Kind kind)
{
    Result<Existing> out;
    if (kind == Kind::Rooms) {
        out.outcome = readRooms(db, [&out](const QString &roomNo, const Room &room) { out.value.rooms.insert(roomNo, room); });
        return out;
    }
    // Every student number of the school: read packed, without a value object per cell.
    PackedRows numbers;
    out.outcome = db.readTexts(Sql::selectStudentNumbers(), {QStringLiteral("学号")}, numbers);
    if (!out.ok())
        return out;
    out.value.studentNos.reserve(numbers.rowCount());
    for (qsizetype i = 0; i < numbers.rowCount(); ++i)
        out.value.studentNos.insert(numbers.at(i, 0).toString());
    out.outcome = readRooms(db, [&out](const QString &roomNo, const Room &room) { out.value.rooms.insert(roomNo, room); });
    return out;
}

QList<Checked> check(Kind kind, const QList<Row> &rows, const Existing &stored, bool allowOverride)
{
    QList<Checked> out;
    out.reserve(rows.size());
    QHash<QString, int> firstLine;   // key -> line of its first row in the file
    QHash<QString, qint64> incoming; // room -> rows of the file before this one that will be stored
    for (const Row &row : rows) {
        Checked c;
        c.row = row;
        const QStringList &v = row.values;
        auto hard = [&c](const QString &problem) {
            c.problems << problem;
            c.blocked = true;
        };
        auto soft = [&c](const QString &problem) {
            c.problems << problem;
            c.overrideable = true;
        };
        const QString key = kind == Kind::Residents ? v[R学号] : v[H宿舍号];
        if (key.isEmpty()) {
            hard(kind == Kind::Residents ? QStringLiteral("学号为空") : QStringLiteral("宿舍号为空"));
        } else if (firstLine.contains(key)) {
            hard(QStringLiteral("%1与第%2行重复").arg(kind == Kind::Residents ? QStringLiteral("学号") : QStringLiteral("宿舍号"))
                     .arg(firstLine.value(key)));
        } else {
            firstLine.insert(key, row.line);
            if (kind == Kind::Residents ? stored.studentNos.contains(key) : stored.rooms.contains(key))
                hard(kind == Kind::Residents ? QStringLiteral("学号已登记") : QStringLiteral("宿舍号已登记"));
        }
        if (kind == Kind::Residents) {
            if (v[R姓名].isEmpty())
                hard(QStringLiteral("姓名为空"));
            const QString roomNo = v[R宿舍号];
            if (roomNo.isEmpty()) {
                hard(QStringLiteral("宿舍号为空"));
            } else if (!stored.rooms.contains(roomNo)) {
                hard(QStringLiteral("宿舍未登记"));
            } else {
                const Room &room = stored.rooms[roomNo];
                const qint64 before = room.occupancy + incoming.value(roomNo);
                if (before >= room.capacity)
                    soft(QStringLiteral("宿舍已满(可住%1人,已有%2人)").arg(room.capacity).arg(before));
                const QString gender = v[R性别];
                if (!gender.isEmpty() && !room.gender.isEmpty() && gender != room.gender)
                    soft(QStringLiteral("性别与宿舍不符(宿舍住%1生)").arg(room.gender));
            }
        } else {
            qint32 capacity = 0;
            if (!wholeCapacity(v[H可住人数], capacity))
                hard(QStringLiteral("可住人数应为0到999的整数"));
            const QString gender = v[H入住性别];
            if (!gender.isEmpty() && gender != QStringLiteral("男") && gender != QStringLiteral("女"))
                hard(QStringLiteral("入住性别应为男或女"));
        }
        c.importable = !c.blocked && (allowOverride || !c.overrideable);
        if (c.importable && kind == Kind::Residents)
            ++incoming[v[R宿舍号]];
        out << c;
    }
    return out;
}

namespace {

// The rooms as they are now, under the write lock, against the residents about to be stored in
// them: the first room they would fill beyond its capacity or whose gender one of them does not
// have. The preview let none of them through, so any such room changed since.
Outcome recheckRooms(Database &db, const QList<const Row *> &chosen, Report &report)
{
    QHash<QString, qint64> incoming;
    for (const Row *row : chosen)
        ++incoming[row->values[R宿舍号]];
    QHash<QString, Room> now;
    const Outcome read = readRooms(db, [&](const QString &roomNo, const Room &room) {
        if (incoming.contains(roomNo))
            now.insert(roomNo, room);
    });
    if (!read.ok)
        return read;
    const auto stop = [&report](Report::RoomChange change, const QString &roomNo) {
        report.roomChanged = change;
        report.failedKey = roomNo;
        return Outcome::failure(Cause::Other);
    };
    for (const Row *row : chosen) {
        const QString &roomNo = row->values[R宿舍号];
        const auto room = now.constFind(roomNo);
        if (room == now.cend())
            continue; // deleted meanwhile: raising its count finds no row
        if (room->occupancy + incoming.value(roomNo) > room->capacity)
            return stop(Report::RoomChange::Full, roomNo);
        const QString &gender = row->values[R性别];
        if (!gender.isEmpty() && !room->gender.isEmpty() && gender != room->gender)
            return stop(Report::RoomChange::OtherGender, roomNo);
    }
    return Outcome::success();
}

} // namespace

Report store(Database &db, Kind kind, const QList<Checked> &rows, bool allowOverride, const QDateTime &now,
             const Progress &progress)
{
    Report report;
    QList<const Row *> chosen;
    for (const Checked &c : rows) {
        if (c.importable)
            chosen << &c.row;
    }
    const int total = int(chosen.size());
    const QString checkedInAt = dateTimeText(now);
    const auto goOn = [&](int done) {
        if (progress && !progress(done, total))
            report.cancelled = true;
        return !report.cancelled;
    };
    report.outcome = inWriteTransaction(db, [&] {
        if (kind == Kind::Residents && !allowOverride) {
            const Outcome rooms = recheckRooms(db, chosen, report);
            if (!rooms.ok)
                return rooms;
        }
        QMap<QString, qint32> newResidents; // room -> residents stored into it by this import
        for (int k = 0; k < total; ++k) {
            if (k % kProgressStep == 0 && !goOn(k))
                return Outcome::failure(Cause::Other);
            const QStringList &v = chosen[k]->values;
            // Thousands of rows: one statement, parsed once, with each row's values.
            Outcome inserted;
            if (kind == Kind::Residents) {
                inserted = changedOneRow(db.execute(Sql::Marked::insertResident(),
                                                    {v[R学号], v[R姓名], v[R宿舍号], v[R性别], v[R院系], v[R专业], v[R班级], v[R联系方式], checkedInAt}));
                ++newResidents[v[R宿舍号]];
            } else {
                inserted = changedOneRow(db.execute(Sql::Marked::insertRoom(),
                                                    {v[H宿舍号], v[H可住人数].toInt(), v[H宿舍设施], v[H宿舍电话], v[H网线端口], v[H入住性别]}));
            }
            if (!inserted.ok) {
                report.failedLine = chosen[k]->line;
                report.failedKey = v[0];
                return inserted;
            }
        }
        for (auto it = newResidents.cbegin(); it != newResidents.cend(); ++it) {
            const Outcome raised = db.execute(Sql::raiseOccupancy(), {it.value(), it.key()});
            if (!raised.ok || raised.rowsChanged != 1) {
                report.failedKey = it.key();
                return raised.ok ? Outcome::failure(Cause::NoSuchRow) : raised;
            }
        }
        if (!goOn(total))
            return Outcome::failure(Cause::Other);
        return Outcome::success(total);
    });
    report.stored = report.outcome.ok ? total : 0;
    return report;
}

} // namespace Import
