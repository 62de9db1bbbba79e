#include "core/transfer/Import.h"

#include "core/Departments.h"
#include "core/Rooms.h"

#include "core/DateTimeText.h"
#include "core/OperationLog.h"
#include "core/Transaction.h"
#include "core/transfer/NumberFormat.h"
#include "core/transfer/XlsxReader.h"
#include "data/AllocationStatements.h"
#include "data/ManagementStatements.h"
#include "data/Statements.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QRegularExpression>

namespace Import {

namespace {

// The residents' fields by position.
enum { R学号, R姓名, R性别, R院系, R专业, R班级, R联系方式, R宿舍号, R入住日期, R室友学号, R不同住 };
// The rooms' fields by position.
enum { H宿舍号, H可住人数, H入住性别, H宿舍电话, H网线端口, H宿舍设施 };

// The header is looked for among the first rows: above it a list may have a title, a date, a
// note.
constexpr int kHeaderRows = 10;
// How much of a .csv file is read again in the other encoding when its header is not found.
constexpr qsizetype kEncodingProbeBytes = 1 << 20;

// A capacity as the room form would hold it: a whole number from 0 to 999, digits only.
// The 可住人数 of a row the check let through (Rooms::capacityOf took it).
qint32 capacityOfRow(const QStringList &values)
{
    qint32 capacity = 0;
    Rooms::capacityOf(values[H可住人数], capacity);
    return capacity;
}

// How often the progress is reported: often enough for the bar, seldom enough not to matter.
constexpr int kProgressStep = 50;

// A header name as it is compared: without spaces of any kind, full-width letters, digits and
// signs as their ASCII forms ("学　号", "姓  名", "年级／班级").
QString headerKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        if (c.isSpace())
            continue;
        const char16_t u = c.unicode();
        key += u >= 0xFF01 && u <= 0xFF5E ? QChar(char16_t(u - 0xFEE0)) : c;
    }
    return key;
}

// Every header name of a kind's fields (as headerKey gives it) with its field.
QHash<QString, int> headerNames(Kind kind)
{
    QHash<QString, int> names;
    const QStringList fields = fieldsOf(kind);
    for (int f = 0; f < fields.size(); ++f) {
        names.insert(fields[f], f);
        for (const QString &other : otherNamesOf(kind, fields[f]))
            names.insert(headerKey(other), f);
    }
    return names;
}

// The field a header name stands for, or -1.
int fieldOfHeader(Kind kind, const QString &key)
{
    static const QHash<QString, int> residents = headerNames(Kind::Residents);
    static const QHash<QString, int> rooms = headerNames(Kind::Rooms);
    return (kind == Kind::Residents ? residents : rooms).value(key, -1);
}

// A check-in time as a list writes it: 2026-09-01 08:30:00, 2026/9/1 8:30, 2026年9月1日, ...
QDateTime checkInTimeOf(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[\\sT]+(\\d{1,2})\\s*[:时]\\s*(\\d{1,2})"
        "(?:\\s*[:分]\\s*(\\d{1,2})\\s*秒?)?\\s*分?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// The cells of a workbook's row and the fields of a .csv record, seen alike: visit(column, text,
// the workbook's cell or null) for each that holds text.
template <typename Visit>
void eachCell(const QList<Xlsx::Cell> &cells, Visit visit)
{
    for (const Xlsx::Cell &cell : cells)
        visit(cell.column, cell.text, &cell);
}

template <typename Visit>
void eachCell(const QStringList &record, Visit visit)
{
    for (int c = 0; c < record.size(); ++c) {
        if (!record[c].isEmpty())
            visit(c, record[c], nullptr);
    }
}

bool hasText(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// One table's rows, taken a row at a time: the header looked for among the first rows, then each
// later row's values under the fields the header's columns stand for.
class Collector {
public:
    Collector(Kind kind, bool date1904, bool fromCsv)
        : m_kind(kind)
        , m_date1904(date1904)
        , m_fromCsv(fromCsv)
        , m_fields(fieldsOf(kind))
    {
        m_best = requiredFieldsOf(kind);
    }

    bool found() const { return m_headerLine > 0; }
    // The required fields the likeliest header row lacks.
    const QStringList &missing() const { return m_best; }
    int bestCount() const { return m_bestCount; }

    // False once no more rows are wanted: no header among the first rows.
    template <typename Cells>
    bool take(int line, const Cells &cells)
    {
        if (!found())
            return line <= kHeaderRows ? (lookForHeader(line, cells), true) : false;
        takeRow(line, cells);
        return true;
    }

    Rows result()
    {
        Rows out;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (m_columnOf[f] >= 0)
                out.fields << f;
        }
        out.leftOut = m_leftOut;
        out.rows = std::move(m_rows);
        return out;
    }

private:
    template <typename Cells>
    void lookForHeader(int line, const Cells &cells)
    {
        QList<int> columnOf(m_fields.size(), -1);
        QStringList leftOut;
        eachCell(cells, [&](int column, const QString &text, const Xlsx::Cell *) {
            const QString name = text.trimmed();
            if (name.isEmpty())
                return;
            const int f = fieldOfHeader(m_kind, headerKey(name));
            if (f >= 0 && columnOf[f] < 0) // the first of two columns of one name counts
                columnOf[f] = column;
            else
                leftOut << name;
        });
        QStringList missing;
        for (const QString &required : requiredFieldsOf(m_kind)) {
            if (columnOf[m_fields.indexOf(required)] < 0)
                missing << required;
        }
        const int count = int(requiredFieldsOf(m_kind).size() - missing.size());
        if (count > m_bestCount) {
            m_bestCount = count;
            m_best = missing;
        }
        if (!missing.isEmpty())
            return;
        m_headerLine = line;
        m_columnOf = columnOf;
        m_leftOut = leftOut;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (columnOf[f] < 0)
                continue;
            if (m_fieldAt.size() <= columnOf[f])
                m_fieldAt.resize(columnOf[f] + 1, -1);
            m_fieldAt[columnOf[f]] = f;
        }
    }

    template <typename Cells>
    void takeRow(int line, const Cells &cells)
    {
        Row row;
        row.line = line;
        row.values = QStringList(m_fields.size());
        bool any = false;
        eachCell(cells, [&](int column, const QString &cellText, const Xlsx::Cell *cell) {
            const int f = column < m_fieldAt.size() ? m_fieldAt[column] : -1;
            if (f < 0) {
                any = any || hasText(cellText);
                return;
            }
            // Our own CSV export puts an apostrophe before a text a spreadsheet would run as a
            // formula; the text is what follows it.
            const bool apostrophe = m_fromCsv && cellText.size() > 1 && cellText.at(0) == u'\''
                && QStringView(u"=+-@\t\r").contains(cellText.at(1));
            const QString text = apostrophe ? cellText.mid(1).trimmed() : cellText.trimmed();
            if (text.isEmpty())
                return;
            any = true;
            row.values[f] = valueOf(f, cell, text, row);
        });
        if (any)
            m_rows << row;
    }

    // The value of a field from its cell's text (trimmed) and, for a workbook, the cell itself.
    QString valueOf(int field, const Xlsx::Cell *cell, const QString &text, Row &row) const
    {
        const bool number = cell && !cell->number.isEmpty();
        if (m_kind == Kind::Rooms && field == H可住人数)
            return number ? NumberFormat::general(cell->number) : text;
        if (m_kind == Kind::Residents && field == R入住日期) {
            const QDateTime at = number && cell->dateTime ? NumberFormat::fromDayCount(cell->number, m_date1904) : checkInTimeOf(text);
            if (at.isValid())
                return dateTimeText(at);
            row.problems << QStringLiteral("入住日期无法识别(应为 2026-09-01 08:30:00 这样的日期和时间)");
            return text;
        }
        if (number && !cell->dateTime && NumberFormat::lostDigits(cell->number))
            row.problems << QStringLiteral("第%1行 %2 在表格中是数字,超过15位的部分已丢失;请把该列设为文本后重新输入")
                                .arg(row.line)
                                .arg(m_fields[field]);
        return text;
    }

    Kind m_kind;
    bool m_date1904;
    bool m_fromCsv;
    QStringList m_fields;
    int m_headerLine = 0;
    QList<int> m_columnOf;
    QList<int> m_fieldAt; // column -> field, -1 for a column not imported
    QStringList m_leftOut;
    QStringList m_best;
    int m_bestCount = -1;
    QList<Row> m_rows;
};

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << QStringLiteral("“%1”").arg(n);
    return quoted.join(u'、');
}

QString missingColumns(const QStringList &missing)
{
    return QStringLiteral("文件缺少%1列,未导入任何数据。").arg(quotedList(missing));
}

// A size as the limits are given: whole megabytes, or kilobytes below one.
QString sizeText(qint64 bytes)
{
    return bytes % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(bytes >> 20) : QStringLiteral("%1 KB").arg(bytes >> 10);
}

QString overLimit(ReadLimits::Which which, const ReadLimits &l)
{
    QString limit;
    switch (which) {
    case ReadLimits::Which::PartBytes:
        limit = QStringLiteral("每个部件解压后最多 %1").arg(sizeText(l.partBytes));
        break;
    case ReadLimits::Which::TotalBytes:
        limit = QStringLiteral("解压后合计最多 %1").arg(sizeText(l.totalBytes));
        break;
    case ReadLimits::Which::Ratio:
        limit = QStringLiteral("压缩比最多 %1 倍").arg(l.ratio);
        break;
    case ReadLimits::Which::Rows:
        limit = QStringLiteral("有内容的行最多 %1 行").arg(l.rows);
        break;
    case ReadLimits::Which::Columns:
        limit = QStringLiteral("有内容的列最多 %1 列").arg(l.columns);
        break;
    case ReadLimits::Which::SharedStrings:
        limit = QStringLiteral("共享文字最多 %1 条").arg(l.sharedStrings);
        break;
    case ReadLimits::Which::CellBytes:
        limit = QStringLiteral("每个单元格的文字最多 %1").arg(sizeText(l.cellBytes));
        break;
    case ReadLimits::Which::CsvBytes:
        limit = QStringLiteral("CSV 文件最多 %1").arg(sizeText(l.csvBytes));
        break;
    case ReadLimits::Which::None:
        break;
    }
    return QStringLiteral("文件过大或格式异常,未导入任何数据(限制:%1)。").arg(limit);
}

// A file refused, with the cause to tell and, for a .csv, the encoding it was read in.
Rows refuse(const QString &cause, Csv::Encoding encoding = Csv::Encoding::Utf8)
{
    Rows out;
    out.cause = cause;
    out.encoding = encoding;
    return out;
}

const QString kOnlyTheseKinds = QStringLiteral("只能导入 .xlsx 或 .csv 文件。");
const QString kSaveAsXlsx = QStringLiteral("请在表格程序中另存为 .xlsx 后再导入。");

// What a file holds, told by its first bytes.
enum class Content { Zip, Compound, Text, Other };

Content contentOf(const QByteArray &head)
{
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Content::Zip;
    // The compound file of Excel 97-2003 workbooks (and of workbooks with an opening password).
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Content::Compound;
    for (const char c : head) {
        const uchar u = uchar(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A)
            return Content::Other;
    }
    return Content::Text;
}

QString whyNot(const Xlsx::Failure &failure, const QString &fileName, const ReadLimits &limits)
{
    switch (failure.problem) {
    case Xlsx::Problem::None:
        return QString();
    case Xlsx::Problem::NoLibrary:
        return QStringLiteral("找不到读取Excel文件所需的程序库%1,请重新安装本程序").arg(Xlsx::zipLibraryFile());
    case Xlsx::Problem::NotZip:
    case Xlsx::Problem::Damaged:
        return QStringLiteral("Excel 文件“%1”已损坏或不完整,无法读取,未导入任何数据。").arg(fileName);
    case Xlsx::Problem::OpenDocument:
        return QStringLiteral("文件“%1”是 OpenDocument 表格 (.ods)。").arg(fileName) + kOnlyTheseKinds + kSaveAsXlsx;
    case Xlsx::Problem::NotWorkbook:
        return QStringLiteral("文件“%1”是压缩文件,不是 Excel 工作簿 (.xlsx),未导入任何数据。").arg(fileName);
    case Xlsx::Problem::NoSheet:
        return QStringLiteral("Excel 文件中找不到工作表");
    case Xlsx::Problem::DamagedSheet:
        return QStringLiteral("Excel 文件的工作表已损坏");
    case Xlsx::Problem::OverLimit:
        return overLimit(failure.limit, limits);
    }
    return QString();
}

// The sheets of a workbook in order; the first holding a header is read.
Rows readWorkbook(const QString &path, Kind kind, const ReadLimits &limits)
{
    const QString fileName = QFileInfo(path).fileName();
    Xlsx::Workbook book(path, limits);
    if (!book.failure().ok())
        return refuse(whyNot(book.failure(), fileName, limits));
    QStringList missing = requiredFieldsOf(kind);
    int bestCount = -1;
    const QStringList sheets = book.sheetNames();
    for (int k = 0; k < sheets.size(); ++k) {
        Collector rows(kind, book.date1904(), false);
        const Xlsx::Failure read = book.read(k, [&rows](int line, const QList<Xlsx::Cell> &cells) { return rows.take(line, cells); });
        if (!read.ok())
            return refuse(whyNot(read, fileName, limits));
        if (rows.found()) {
            Rows out = rows.result();
            out.sheet = sheets[k];
            return out;
        }
        if (rows.bestCount() > bestCount) {
            bestCount = rows.bestCount();
            missing = rows.missing();
        }
    }
    return refuse(missingColumns(missing));
}

Csv::Encoding otherEncoding(Csv::Encoding used)
{
    return used == Csv::Encoding::Utf8 ? Csv::Encoding::Gb18030 : Csv::Encoding::Utf8;
}

// The records of a .csv text into a collector; a cause when the text passes a limit.
QString collect(const QString &text, Collector &rows, const ReadLimits &limits)
{
    Csv::Records records(text, limits.columns, limits.cellBytes);
    QStringList record;
    int line = 0;
    int withText = 0;
    while (records.next(record)) {
        ++line;
        if (records.wide())
            return overLimit(ReadLimits::Which::Columns, limits);
        if (std::all_of(record.cbegin(), record.cend(), [](const QString &field) { return field.isEmpty(); }))
            continue;
        if (++withText > limits.rows)
            return overLimit(ReadLimits::Which::Rows, limits);
        if (!rows.take(line, record))
            break;
    }
    if (records.tooLong())
        return overLimit(ReadLimits::Which::CellBytes, limits);
    return QString();
}

Rows readCsv(const QString &path, Kind kind, Csv::Encoding encoding, const ReadLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文件 %1").arg(QFileInfo(path).fileName()));
    if (file.size() > limits.csvBytes)
        return refuse(overLimit(ReadLimits::Which::CsvBytes, limits));
    QByteArray bytes = file.read(limits.csvBytes + 1);
    if (bytes.size() > limits.csvBytes)
        return refuse(overLimit(ReadLimits::Which::CsvBytes, limits));
    Csv::Decoded decoded = Csv::decode(bytes, encoding);
    if (!decoded.cause.isEmpty())
        return refuse(decoded.cause, decoded.used);
    Collector rows(kind, false, true);
    const QString cause = collect(decoded.text, rows, limits);
    decoded.text.clear();
    if (!cause.isEmpty())
        return refuse(cause, decoded.used);
    if (!rows.found()) {
        // Read in the other encoding, the header may be there: then the encoding is the cause.
        const Csv::Encoding other = otherEncoding(decoded.used);
        const Csv::Decoded again = Csv::decode(bytes.left(kEncodingProbeBytes), other);
        Collector probe(kind, false, true);
        if (again.cause.isEmpty() && collect(again.text, probe, limits).isEmpty() && probe.found())
            return refuse(QStringLiteral("按 %1 读取时找不到“%2”列,文件可能是 %3 编码,请在“CSV 编码”中选择后重试")
                              .arg(Csv::encodingName(decoded.used), rows.missing().value(0), Csv::encodingName(other)),
                          decoded.used);
        return refuse(missingColumns(rows.missing()), decoded.used);
    }
    Rows out = rows.result();
    out.encoding = decoded.used;
    return out;
}

} // namespace

QStringList fieldsOf(Kind kind)
{
    if (kind == Kind::Residents)
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("院系"), QStringLiteral("专业"),
                QStringLiteral("班级"), QStringLiteral("联系方式"), QStringLiteral("宿舍号"), QStringLiteral("入住日期"),
                QStringLiteral("室友学号"), QStringLiteral("不同住")};
    return {QStringLiteral("宿舍号"), QStringLiteral("可住人数"), QStringLiteral("入住性别"), QStringLiteral("宿舍电话"),
            QStringLiteral("网线端口"), QStringLiteral("宿舍设施")};
}

QStringList otherNamesOf(Kind kind, const QString &field)
{
    if (field == u"宿舍号")
        return {QStringLiteral("宿舍"), QStringLiteral("房间号")};
    if (kind == Kind::Rooms)
        return field == u"宿舍电话" ? QStringList{QStringLiteral("电话号码"), QStringLiteral("电话")} : QStringList();
    if (field == u"院系")
        return {QStringLiteral("学院")};
    if (field == u"班级")
        return {QStringLiteral("年级班级"), QStringLiteral("年级/班级")};
    if (field == u"联系方式")
        return {QStringLiteral("电话"), QStringLiteral("联系电话"), QStringLiteral("手机"), QStringLiteral("手机号")};
    return {};
}

QStringList requiredFieldsOf(Kind kind)
{
    if (kind == Kind::Residents)
        return {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号")};
    return {QStringLiteral("宿舍号"), QStringLiteral("可住人数")};
}

Rows fromTable(const QList<QStringList> &table, Kind kind)
{
    Collector rows(kind, false, true);
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QStringList &record = table[r];
        const bool blank = std::all_of(record.cbegin(), record.cend(), [](const QString &field) { return field.isEmpty(); });
        if (!blank && !rows.take(int(r + 1), record))
            break;
    }
    if (!rows.found())
        return refuse(missingColumns(rows.missing()));
    return rows.result();
}

Rows readFile(const QString &path, Kind kind, Csv::Encoding encoding, const ReadLimits &limits)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const QString fileName = info.fileName();
    QByteArray head;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("无法读取文件 %1").arg(fileName));
        head = file.read(1 << 16);
    }
    const Content content = contentOf(head);
    // A workbook whatever its name says: told what it is.
    if (content == Content::Zip && suffix != u"xlsx") {
        const Xlsx::Workbook book(path, limits);
        const Xlsx::Problem problem = book.failure().problem;
        if (problem == Xlsx::Problem::OpenDocument)
            return refuse(whyNot(book.failure(), fileName, limits));
        if (problem == Xlsx::Problem::None || problem == Xlsx::Problem::OverLimit || problem == Xlsx::Problem::DamagedSheet)
            return refuse(QStringLiteral("文件“%1”的内容是 Excel 工作簿 (.xlsx),扩展名却是 .%2。请把文件的扩展名改为 .xlsx 后再导入。")
                              .arg(fileName, info.suffix()));
    }
    if (content == Content::Compound)
        return refuse(QStringLiteral("文件“%1”是旧版 Excel 工作簿 (.xls) 或设有打开密码的工作簿。").arg(fileName) + kOnlyTheseKinds
                      + QStringLiteral("请在表格程序中另存为 .xlsx(不设密码)后再导入。"));
    if (suffix == u"xlsx") {
        if (content == Content::Text && !head.isEmpty())
            return refuse(QStringLiteral("文件“%1”的内容是文本 (CSV),不是 Excel 工作簿。请把文件的扩展名改为 .csv 后再导入。").arg(fileName));
        return readWorkbook(path, kind, limits);
    }
    if (suffix == u"csv")
        return readCsv(path, kind, encoding, limits);
    return refuse(kOnlyTheseKinds + kSaveAsXlsx);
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
    // Every student number of the school with its room: read packed, without a value object per
    // cell.
    PackedRows numbers;
    out.outcome = db.readTexts(Sql::selectStudentNumbersAndRooms(), {QStringLiteral("学号"), QStringLiteral("宿舍号")}, numbers);
    if (!out.ok())
        return out;
    out.value.studentRooms.reserve(numbers.rowCount());
    for (qsizetype i = 0; i < numbers.rowCount(); ++i)
        out.value.studentRooms.insert(numbers.at(i, 0).toString(), numbers.at(i, 1).toString());
    // The students waiting for a room (a database made before the waiting list has none).
    bool waitingKept = false;
    out.outcome = db.each(Sql::Allocation::selectTablesExist(db.dialect()),
                          [&](const RecordSet &rs) { waitingKept = rs.integer(QStringLiteral("有")) > 0; });
    if (!out.ok())
        return out;
    if (waitingKept) {
        PackedRows waiting;
        out.outcome = db.readTexts(Sql::Allocation::selectWaitingNumbers(), {QStringLiteral("学号")}, waiting);
        if (!out.ok())
            return out;
        for (qsizetype i = 0; i < waiting.rowCount(); ++i)
            out.value.waiting.insert(waiting.at(i, 0).toString());
    }
    out.outcome = readRooms(db, [&out](const QString &roomNo, const Room &room) { out.value.rooms.insert(roomNo, room); });
    if (!out.ok())
        return out;
    const Result<QHash<QString, QStringList>> departments = Departments::everyMajor(db);
    out.outcome = departments.outcome;
    out.value.departments = departments.value;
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
        for (const QString &problem : row.problems)
            hard(problem);
        const QString key = kind == Kind::Residents ? v[R学号] : v[H宿舍号];
        if (key.isEmpty()) {
            hard(kind == Kind::Residents ? QStringLiteral("学号为空") : QStringLiteral("宿舍号为空"));
        } else if (firstLine.contains(key)) {
            hard(QStringLiteral("%1与第%2行重复").arg(kind == Kind::Residents ? QStringLiteral("学号") : QStringLiteral("宿舍号"))
                     .arg(firstLine.value(key)));
        } else {
            firstLine.insert(key, row.line);
            if (kind == Kind::Residents && stored.studentRooms.contains(key)) {
                // The same student in the same room is a row imported before (a list imported
                // again): skipped, and said so alone; in another room it is a problem.
                if (stored.studentRooms.value(key) == v[R宿舍号]) {
                    c.problems = {QStringLiteral("已登记,跳过")};
                    c.blocked = true;
                    c.alreadyStored = true;
                    out << c;
                    continue;
                }
                hard(QStringLiteral("学号已登记(宿舍%1)").arg(stored.studentRooms.value(key)));
            } else if (kind == Kind::Residents && stored.waiting.contains(key)) {
                // Waiting already: the same list again is skipped; a room for them is given by
                // the allocation (or a check-in), not by a second import.
                if (v[R宿舍号].isEmpty()) {
                    c.problems = {QStringLiteral("已在待分配名单,跳过")};
                    c.blocked = true;
                    c.alreadyStored = true;
                    out << c;
                    continue;
                }
                hard(QStringLiteral("学号已在待分配名单"));
            } else if (kind == Kind::Rooms && stored.rooms.contains(key)) {
                hard(QStringLiteral("宿舍号已登记"));
            }
        }
        if (kind == Kind::Residents) {
            if (v[R姓名].isEmpty())
                hard(QStringLiteral("姓名为空"));
            const QString roomNo = v[R宿舍号];
            if (roomNo.isEmpty()) {
                c.waiting = true; // stored on the waiting list: no room, no count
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
            const QString department = v[R院系];
            if (!department.isEmpty()) {
                const auto listed = stored.departments.constFind(department);
                if (listed == stored.departments.cend())
                    c.notes << QStringLiteral("院系未设置");
                else if (!v[R专业].isEmpty() && !listed->contains(v[R专业]))
                    c.notes << QStringLiteral("专业未设置");
            }
        } else {
            qint32 capacity = 0;
            if (!Rooms::capacityOf(v[H可住人数], capacity))
                hard(QStringLiteral("可住人数应为0到999的整数"));
            const QString gender = v[H入住性别];
            if (!gender.isEmpty() && gender != QStringLiteral("男") && gender != QStringLiteral("女"))
                hard(QStringLiteral("入住性别应为男或女"));
        }
        c.importable = !c.blocked && (allowOverride || !c.overrideable);
        if (c.importable && kind == Kind::Residents && !c.waiting)
            ++incoming[v[R宿舍号]];
        out << c;
    }
    return out;
}

QList<Unlisted> unlisted(const QList<Checked> &rows)
{
    QList<Unlisted> out;
    QHash<QString, qsizetype> at; // department -> its entry in out
    for (const Checked &c : rows) {
        if (!c.importable || c.notes.isEmpty())
            continue;
        const QString &department = c.row.values[R院系];
        const QString &major = c.row.values[R专业];
        auto found = at.constFind(department);
        if (found == at.cend()) {
            found = at.insert(department, out.size());
            out.append({department, c.notes.contains(QStringLiteral("院系未设置")), {}});
        }
        Unlisted &entry = out[*found];
        if (!major.isEmpty() && Departments::majorNameProblem(major) == Departments::MajorNameProblem::None && !entry.majors.contains(major))
            entry.majors << major;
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

constexpr int kRowsAtOnce = 100; // also how often the progress moves and a cancel is seen
constexpr int kRoomsAtOnce = 1000;

// The rows of an import stored in batches (on a server), with the rooms' counts raised after.
template <typename GoOn>
Outcome storeInBatches(Database &db, Kind kind, const QList<const Row *> &chosen, const QString &checkedInAt, Report &report,
                       GoOn &&goOn, QStringList &refusedBatch, QList<int> &refusedLines)
{
    const int total = int(chosen.size());
    QMap<QString, qint32> newResidents; // room -> residents stored into it by this import
    for (int from = 0; from < total; from += kRowsAtOnce) {
        if (!goOn(from))
            return Outcome::failure(Cause::Other);
        const int to = std::min(total, from + kRowsAtOnce);
        QString sql;
        refusedBatch.clear();
        refusedLines.clear();
        if (kind == Kind::Residents) {
            QList<Sql::Resident> residents;
            for (int k = from; k < to; ++k) {
                const QStringList &v = chosen[k]->values;
                residents.append({v[R学号], v[R姓名], v[R宿舍号], v[R性别], v[R院系], v[R专业], v[R班级], v[R联系方式],
                                  v[R入住日期].isEmpty() ? checkedInAt : v[R入住日期]});
                ++newResidents[v[R宿舍号]];
            }
            sql = Sql::AtOnce::insertResidents(residents);
        } else {
            QList<Sql::Room> rooms;
            for (int k = from; k < to; ++k) {
                const QStringList &v = chosen[k]->values;
                Sql::Room room;
                room.roomNo = v[H宿舍号];
                room.capacity = capacityOfRow(v);
                room.facilities = v[H宿舍设施];
                room.telephone = v[H宿舍电话];
                room.networkPort = v[H网线端口];
                room.gender = v[H入住性别];
                rooms.append(room);
            }
            sql = Sql::AtOnce::insertRooms(rooms);
        }
        const Outcome inserted = db.execute(sql);
        if (!inserted.ok) {
            for (int k = from; k < to; ++k) {
                refusedBatch << chosen[k]->values[0];
                refusedLines << chosen[k]->line;
            }
            return inserted;
        }
        if (inserted.rowsChanged != to - from)
            return Outcome::failure(Cause::NotStored, QStringLiteral("a batch stored %1 rows of %2").arg(inserted.rowsChanged).arg(to - from));
    }
    const QList<QString> rooms = newResidents.keys();
    for (qsizetype from = 0; from < rooms.size(); from += kRoomsAtOnce) {
        QList<QPair<QString, qint32>> added;
        for (qsizetype i = from; i < std::min<qsizetype>(rooms.size(), from + kRoomsAtOnce); ++i)
            added.append({rooms.at(i), newResidents.value(rooms.at(i))});
        const Outcome raised = db.execute(Sql::AtOnce::raiseOccupancies(added));
        if (!raised.ok)
            return raised;
        if (raised.rowsChanged != added.size()) {
            // A room deleted since the preview: the first of them in order is named.
            QStringList numbers;
            for (const auto &[room, count] : added)
                numbers << room;
            QSet<QString> there;
            const Outcome read = db.each(Sql::AtOnce::selectStoredRoomNumbers(numbers),
                                         [&](const RecordSet &row) { there.insert(row.text(QStringLiteral("宿舍号"))); });
            if (!read.ok)
                return read;
            for (const QString &room : numbers) {
                if (!there.contains(room)) {
                    report.failedKey = room;
                    break;
                }
            }
            return Outcome::failure(Cause::NoSuchRow);
        }
    }
    if (!goOn(total))
        return Outcome::failure(Cause::Other);
    return Outcome::success(total);
}

} // namespace

Report store(Database &db, Kind kind, const QList<Checked> &rows, bool allowOverride, const QDateTime &now,
             const Progress &progress, const QList<Unlisted> &addToList)
{
    Report report;
    QList<const Row *> chosen, waiting;
    for (const Checked &c : rows) {
        if (c.importable)
            (c.waiting ? waiting : chosen) << &c.row;
    }
    const int total = int(chosen.size());
    const QString checkedInAt = dateTimeText(now);
    const auto goOn = [&](int done) {
        if (progress && !progress(done, total))
            report.cancelled = true;
        return !report.cancelled;
    };
    // On a server every statement waits for its answer: the rows go a hundred at a
    // statement, and the rooms' counts in one statement per thousand rooms. A batch refused for a
    // number stored meanwhile by another desk is then looked into for the row to name.
    QStringList refusedBatch;
    QList<int> refusedLines;
    const auto storeHere = [&] {
        QMap<QString, qint32> newResidents; // room -> residents stored into it by this import
        for (int k = 0; k < total; ++k) {
            if (k % kProgressStep == 0 && !goOn(k))
                return Outcome::failure(Cause::Other);
            const QStringList &v = chosen[k]->values;
            // Thousands of rows: one statement, parsed once, with each row's values.
            Outcome inserted;
            if (kind == Kind::Residents) {
                inserted = changedOneRow(db.execute(Sql::Marked::insertResident(),
                                                    {v[R学号], v[R姓名], v[R宿舍号], v[R性别], v[R院系], v[R专业], v[R班级], v[R联系方式],
                                                     v[R入住日期].isEmpty() ? checkedInAt : v[R入住日期]}));
                ++newResidents[v[R宿舍号]];
            } else {
                inserted = changedOneRow(db.execute(Sql::Marked::insertRoom(),
                                                    {v[H宿舍号], capacityOfRow(v), v[H宿舍设施], v[H宿舍电话], v[H网线端口], v[H入住性别]}));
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
    };
    // The students without a room go on the waiting list, whose table a file made before it
    // gains here; a server database gains it from its upgrade script.
    const auto storeWaiting = [&] {
        if (db.onServer()) {
            bool kept = false;
            const Outcome seen = db.each(Sql::Allocation::selectTablesExist(db.dialect()),
                                         [&](const RecordSet &rs) { kept = rs.integer(QStringLiteral("有")) > 0; });
            if (!seen.ok)
                return seen;
            if (!kept)
                return Outcome::failure(Cause::WrongForm, QStringLiteral("the waiting list's table is missing"));
        } else {
            for (const QString &statement : Sql::Allocation::createTables()) {
                const Outcome made = db.execute(statement);
                if (!made.ok)
                    return made;
            }
        }
        for (const Row *row : waiting) {
            const QStringList &v = row->values;
            const Outcome inserted = changedOneRow(db.execute(Sql::Allocation::insertWaiting(),
                                                              {v[R学号], v[R姓名], v[R性别], v[R院系], v[R专业], v[R班级], v[R联系方式],
                                                               v[R室友学号], v[R不同住], 0}));
            if (!inserted.ok) {
                report.failedLine = row->line;
                report.failedKey = v[R学号];
                return inserted;
            }
        }
        return Outcome::success(int(waiting.size()));
    };
    // The log row says what the import added to the department list too.
    QString logText = QStringLiteral("%1 %2 行").arg(kind == Kind::Residents ? QStringLiteral("学生") : QStringLiteral("房间")).arg(total + int(waiting.size()));
    if (!addToList.isEmpty()) {
        QStringList listed;
        for (const Unlisted &u : addToList)
            listed << (u.majors.isEmpty() ? u.department : u.department + u'(' + u.majors.join(u'、') + u')');
        logText += QStringLiteral(";加入院系列表: ") + listed.join(u'、');
    }
    report.outcome = inWriteTransaction(db, [&] {
        const Outcome logged = OperationLog::record(db, Action::Import, {QString(), QString(), logText});
        if (!logged.ok)
            return logged;
        if (kind == Kind::Residents && !allowOverride) {
            const Outcome rooms = recheckRooms(db, chosen, report);
            if (!rooms.ok)
                return rooms;
        }
        for (const Unlisted &u : addToList) {
            const Outcome listed = Departments::include(db, u.department, u.majors);
            if (!listed.ok)
                return listed;
        }
        const Outcome placed = db.onServer() ? storeInBatches(db, kind, chosen, checkedInAt, report, goOn, refusedBatch, refusedLines)
                                             : storeHere();
        if (!placed.ok || waiting.isEmpty())
            return placed;
        const Outcome listed = storeWaiting();
        return listed.ok ? placed : listed;
    });
    if (!report.outcome.ok && report.outcome.cause == Cause::DuplicateKey && !refusedBatch.isEmpty()) {
        // The transaction is over: which of the refused batch's numbers another desk stored.
        QSet<QString> stored;
        const Outcome read = db.each(kind == Kind::Residents ? Sql::AtOnce::selectStoredStudentNumbers(refusedBatch)
                                                             : Sql::AtOnce::selectStoredRoomNumbers(refusedBatch),
                                     [&](const RecordSet &row) { stored.insert(row.text(kind == Kind::Residents ? QStringLiteral("学号") : QStringLiteral("宿舍号"))); });
        for (qsizetype i = 0; read.ok && i < refusedBatch.size(); ++i) {
            if (stored.contains(refusedBatch.at(i))) {
                report.failedLine = refusedLines.at(i);
                report.failedKey = refusedBatch.at(i);
                break;
            }
        }
    }
    report.stored = report.outcome.ok ? total : 0;
    report.waiting = report.outcome.ok ? int(waiting.size()) : 0;
    return report;
}

} // namespace Import
