#include "core/transfer/XlsxReader.h"

#include "core/transfer/NumberFormat.h"
#include "core/transfer/XmlScanner.h"
#include "data/LibraryFunctions.h"

#include <minizip/unzip.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

namespace Xlsx {

// What the workbook reads with; named (not anonymous) as the workbook's private state holds it.
namespace Parts {

// Excel's own grid: a reference beyond it is a damaged file, not a reason to allocate.
constexpr int kGridColumns = 16384;
constexpr int kGridRows = 1048576;

const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The zip library's functions used here. The library is loaded with the first workbook read,
// not at every start of the program: most sessions never import a workbook. It is the copy the
// workbook writer uses too (both name it libminizip.so.1), so the two always share one.
struct ZipLibrary {
    decltype(&::unzOpen64) open = nullptr;
#ifdef Q_OS_WIN
    // Windows: the archive opened by its UTF-16 name through the library's own Windows file
    // functions (iowin32), so that any name opens, not only those of the system's code page.
    decltype(&::unzOpen2_64) openWith = nullptr;
    void (*fillWideFileFunctions)(zlib_filefunc64_def *) = nullptr;
#endif
    decltype(&::unzClose) close = nullptr;
    decltype(&::unzLocateFile) locateFile = nullptr;
    decltype(&::unzGetCurrentFileInfo64) currentFileInfo = nullptr;
    decltype(&::unzOpenCurrentFile) openCurrentFile = nullptr;
    decltype(&::unzReadCurrentFile) readCurrentFile = nullptr;
    decltype(&::unzCloseCurrentFile) closeCurrentFile = nullptr;
    bool loaded = false;
};

const LibraryName kZipLibrary{QStringLiteral("minizip"), QStringLiteral("1"), QStringLiteral("libminizip-1.dll")};

const ZipLibrary &zipLibrary()
{
    static const ZipLibrary functions = [] {
        ZipLibrary f;
        LibraryFunctions library(kZipLibrary);
        library.find(f.open, "unzOpen64");
#ifdef Q_OS_WIN
        library.find(f.openWith, "unzOpen2_64");
        library.find(f.fillWideFileFunctions, "fill_win32_filefunc64W");
#endif
        library.find(f.close, "unzClose");
        library.find(f.locateFile, "unzLocateFile");
        library.find(f.currentFileInfo, "unzGetCurrentFileInfo64");
        library.find(f.openCurrentFile, "unzOpenCurrentFile");
        library.find(f.readCurrentFile, "unzReadCurrentFile");
        library.find(f.closeCurrentFile, "unzCloseCurrentFile");
        f.loaded = library.complete();
        return f;
    }();
    return functions;
}

// What the parts of one workbook have unpacked so far, against the limits.
struct Budget {
    ReadLimits limits;
    qint64 unpacked = 0;
};

// One part of the archive, unpacked as it is read. Reading stops (an error to the XML reader)
// at the first limit passed, and at a part that does not unpack whole with its checksum. The
// device keeps no buffer of its own: each read of the XML reader is one read of the archive.
class PartDevice : public QIODevice {
public:
    PartDevice(unzFile zip, qint64 packed, Budget &budget)
        : m_zip(zip)
        , m_packed(std::max<qint64>(packed, 1))
        , m_budget(budget)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartDevice() override { zipLibrary().closeCurrentFile(m_zip); }

    bool isSequential() const override { return true; }
    ReadLimits::Which exceeded() const { return m_exceeded; }
    bool broken() const { return m_broken; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_finished || m_exceeded != ReadLimits::Which::None || m_broken)
            return -1;
        const int n = zipLibrary().readCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 16)));
        if (n < 0) {
            m_broken = true;
            return -1;
        }
        if (n == 0) {
            m_finished = true;
            // The checksum is known once the part has been unpacked whole.
            m_broken = zipLibrary().closeCurrentFile(m_zip) != UNZ_OK;
            return m_broken ? -1 : 0;
        }
        m_read += n;
        m_budget.unpacked += n;
        const ReadLimits &l = m_budget.limits;
        if (m_read > l.partBytes)
            m_exceeded = ReadLimits::Which::PartBytes;
        else if (m_budget.unpacked > l.totalBytes)
            m_exceeded = ReadLimits::Which::TotalBytes;
        else if (m_read > l.ratioFrom && m_read / m_packed > l.ratio)
            m_exceeded = ReadLimits::Which::Ratio;
        return m_exceeded == ReadLimits::Which::None ? n : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
    qint64 m_packed;
    Budget &m_budget;
    qint64 m_read = 0;
    bool m_finished = false;
    bool m_broken = false;
    ReadLimits::Which m_exceeded = ReadLimits::Which::None;
};

// An open archive, closed on scope exit. Only made once zipLibrary() is loaded.
class Archive {
public:
    explicit Archive(const QString &path)
    {
#ifdef Q_OS_WIN
        zlib_filefunc64_def files{};
        zipLibrary().fillWideFileFunctions(&files);
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        m_zip = zipLibrary().openWith(name.c_str(), &files);
#else
        m_zip = zipLibrary().open(QFile::encodeName(path).constData());
#endif
    }
    ~Archive()
    {
        if (m_zip)
            zipLibrary().close(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // One part, found by its name without regard to case, ready to be read; null when the
    // archive has no such part or it cannot be opened. One part is open at a time.
    std::unique_ptr<PartDevice> open(const QString &name, Budget &budget)
    {
        const ZipLibrary &zip = zipLibrary();
        if (zip.locateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return nullptr;
        unz_file_info64 info{};
        if (zip.currentFileInfo(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || zip.openCurrentFile(m_zip) != UNZ_OK)
            return nullptr;
        return std::make_unique<PartDevice>(m_zip, qint64(info.compressed_size), budget);
    }
    bool contains(const QString &name) { return zipLibrary().locateFile(m_zip, name.toUtf8().constData(), 2) == UNZ_OK; }

private:
    unzFile m_zip = nullptr;
};

// The texts of the shared string table, in one buffer.
class SharedStrings {
public:
    void append(const QString &text)
    {
        m_text += text;
        m_ends.push_back(m_text.size());
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    QString at(qsizetype k) const
    {
        const qsizetype from = k == 0 ? 0 : m_ends[size_t(k - 1)];
        return m_text.mid(from, m_ends[size_t(k)] - from);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

// "BC12" gives column 54 (counted from 0); -1 when the reference has no letters, kGridColumns
// when it names a column beyond the grid.
int columnOf(QByteArrayView ref)
{
    int column = 0;
    int letters = 0;
    for (const char u : ref) {
        if (u >= 'A' && u <= 'Z')
            column = column * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            column = column * 26 + (u - 'a' + 1);
        else
            break;
        if (++letters > 3)
            return kGridColumns;
    }
    return letters == 0 ? -1 : std::min(column - 1, kGridColumns);
}

// How a scanned part ended: read to its end, broken, or with a cell too long.
Failure endOf(XmlScanner::Token token)
{
    if (token == XmlScanner::Token::Finished)
        return {};
    if (token == XmlScanner::Token::TooLong)
        return {Problem::OverLimit, ReadLimits::Which::CellBytes};
    return {Problem::DamagedSheet};
}

} // namespace Parts

using namespace Parts;

QString zipLibraryFile()
{
    return kZipLibrary.file();
}

struct Workbook::Private {
    Budget budget;
    std::unique_ptr<Archive> zip;
    Failure failure;
    QStringList names;
    QStringList paths;
    bool date1904 = false;
    SharedStrings shared;
    std::vector<int> formatOfStyle;               // cellXfs: style index -> format id
    QHash<int, QString> customCodes;              // numFmts: format id -> code
    QHash<int, std::shared_ptr<NumberFormat::Format>> formats; // parsed once per format id

    // Reads a part with read(xml); the failure when the part is broken or too big, and `missing`
    // when there is no such part.
    template <typename Read>
    Failure readPart(const QString &name, Read read, Problem missing)
    {
        std::unique_ptr<PartDevice> part = zip->open(name, budget);
        if (!part)
            return {missing};
        QXmlStreamReader xml(part.get());
        const Failure inner = read(xml);
        if (part->exceeded() != ReadLimits::Which::None)
            return {Problem::OverLimit, part->exceeded()};
        if (!inner.ok())
            return inner;
        if (part->broken())
            return {Problem::Damaged};
        if (xml.hasError())
            return {Problem::DamagedSheet};
        return {};
    }

    void readSheetList(QXmlStreamReader &wb, QStringList &ids)
    {
        while (!wb.atEnd()) {
            if (wb.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (wb.name() == u"sheet") {
                names << wb.attributes().value(QStringLiteral("name")).toString();
                ids << wb.attributes().value(kRelationships, QStringLiteral("id")).toString();
            } else if (wb.name() == u"workbookPr") {
                const QStringView v = wb.attributes().value(QStringLiteral("date1904"));
                date1904 = v == u"1" || v == u"true";
            }
        }
    }

    void readTargets(QXmlStreamReader &rx, const QStringList &ids)
    {
        paths = QStringList(ids.size());
        while (!rx.atEnd()) {
            if (rx.readNext() != QXmlStreamReader::StartElement || rx.name() != u"Relationship")
                continue;
            const qsizetype k = ids.indexOf(rx.attributes().value(QStringLiteral("Id")).toString());
            if (k < 0)
                continue;
            const QString target = rx.attributes().value(QStringLiteral("Target")).toString();
            paths[k] = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }

    void readStyles(QXmlStreamReader &xml)
    {
        bool inCellFormats = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellFormats = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"numFmt") {
                const QXmlStreamAttributes a = xml.attributes();
                customCodes.insert(a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellFormats = true;
            } else if (inCellFormats && xml.name() == u"xf") {
                formatOfStyle.push_back(xml.attributes().value(QStringLiteral("numFmtId")).toInt());
            }
        }
    }

    // Reads a big part with read(scanner), straight from its bytes; the failure as readPart's.
    template <typename Read>
    Failure scanPart(const QString &name, Read read, Problem missing)
    {
        std::unique_ptr<PartDevice> part = zip->open(name, budget);
        if (!part)
            return {missing};
        XmlScanner scanner([&part](char *buffer, qint64 size) { return part->read(buffer, size); }, budget.limits.cellBytes);
        const Failure inner = read(scanner);
        if (part->exceeded() != ReadLimits::Which::None)
            return {Problem::OverLimit, part->exceeded()};
        if (part->broken())
            return {Problem::Damaged};
        return inner;
    }

    // The texts of <si> elements: their <t> pieces joined, leaving out the phonetic guides (<rPh>)
    // Excel adds to East Asian text.
    Failure readSharedStrings(XmlScanner &xml)
    {
        QString text;
        qsizetype bytes = 0;
        bool inString = false, inText = false, inGuide = false;
        for (;;) {
            const XmlScanner::Token token = xml.next();
            switch (token) {
            case XmlScanner::Token::Start:
                if (xml.name() == "si") {
                    if (shared.size() >= budget.limits.sharedStrings)
                        return {Problem::OverLimit, ReadLimits::Which::SharedStrings};
                    text.clear();
                    bytes = 0;
                    inString = !xml.empty();
                    if (xml.empty())
                        shared.append(QString());
                } else if (xml.name() == "rPh") {
                    inGuide = !xml.empty();
                } else if (xml.name() == "t") {
                    inText = inString && !inGuide && !xml.empty();
                }
                break;
            case XmlScanner::Token::End:
                if (xml.name() == "si" && inString) {
                    shared.append(text);
                    inString = false;
                } else if (xml.name() == "rPh") {
                    inGuide = false;
                } else if (xml.name() == "t") {
                    inText = false;
                }
                break;
            case XmlScanner::Token::Text:
                if (inText) {
                    bytes += xml.textBytes();
                    if (bytes > budget.limits.cellBytes)
                        return {Problem::OverLimit, ReadLimits::Which::CellBytes};
                    text += xml.text();
                }
                break;
            default:
                return endOf(token);
            }
        }
    }

    // A cell of the given type (t), value (<v>) and inline text (<is>) as the sheet shows it; false
    // for a shared string the table does not have.
    bool cellOf(const QString &type, const QString &value, const QString &inlineText, int style, Cell &cell)
    {
        if (type == u"s") {
            bool ok = false;
            const int k = value.toInt(&ok);
            if (!ok || k < 0 || k >= shared.size())
                return false;
            cell.text = shared.at(k);
        } else if (type == u"inlineStr") {
            cell.text = inlineText;
        } else if (type == u"b") {
            cell.text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            cell.text = value;
        } else if (!value.trimmed().isEmpty()) {
            cell.number = value.trimmed();
            const NumberFormat::Format &format = formatOf(style);
            cell.text = format.show(cell.number, date1904);
            cell.dateTime = format.isDateTime();
        }
        return true;
    }

    const NumberFormat::Format &formatOf(int style)
    {
        const int id = style >= 0 && size_t(style) < formatOfStyle.size() ? formatOfStyle[size_t(style)] : 0;
        auto found = formats.constFind(id);
        if (found == formats.cend()) {
            const QString code = customCodes.contains(id) ? customCodes.value(id) : NumberFormat::builtInCode(id);
            found = formats.insert(id, std::make_shared<NumberFormat::Format>(code));
        }
        return **found;
    }
};

Workbook::Workbook(const QString &path, const ReadLimits &limits)
    : d(std::make_unique<Private>())
{
    d->budget.limits = limits;
    if (!zipLibrary().loaded) {
        d->failure = {Problem::NoLibrary};
        return;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.read(4).startsWith("PK")) {
            d->failure = {Problem::NotZip};
            return;
        }
    }
    d->zip = std::make_unique<Archive>(path);
    if (!d->zip->isOpen()) {
        d->failure = {Problem::Damaged};
        return;
    }
    QStringList ids;
    d->failure = d->readPart(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader &xml) {
        d->readSheetList(xml, ids);
        return Failure{};
    }, Problem::None);
    if (!d->failure.ok())
        return;
    const QString firstSheet = QStringLiteral("xl/worksheets/sheet1.xml");
    if (d->names.isEmpty()) {
        // A workbook without a list of its sheets: its first sheet where spreadsheets put it.
        if (!d->zip->contains(firstSheet)) {
            const bool openDocument = d->zip->contains(QStringLiteral("content.xml")) && d->zip->contains(QStringLiteral("mimetype"));
            d->failure = {openDocument ? Problem::OpenDocument : Problem::NotWorkbook};
            return;
        }
        d->names << QStringLiteral("Sheet1");
        ids << QString();
    }
    const Failure rels = d->readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &xml) {
        d->readTargets(xml, ids);
        return Failure{};
    }, Problem::None);
    const Failure styles = d->readPart(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader &xml) {
        d->readStyles(xml);
        return Failure{};
    }, Problem::None);
    const Failure strings = d->scanPart(QStringLiteral("xl/sharedStrings.xml"), [&](XmlScanner &xml) {
        return d->readSharedStrings(xml);
    }, Problem::None);
    for (const Failure &f : {rels, styles, strings}) {
        if (!f.ok()) {
            d->failure = f;
            return;
        }
    }
    d->paths.resize(d->names.size());
    for (QString &p : d->paths) {
        if (p.isEmpty())
            p = firstSheet;
    }
}

Workbook::~Workbook() = default;

Failure Workbook::failure() const
{
    return d->failure;
}

QStringList Workbook::sheetNames() const
{
    return d->failure.ok() ? d->names : QStringList();
}

bool Workbook::date1904() const
{
    return d->date1904;
}

Failure Workbook::read(int index, const Take &take)
{
    if (!d->failure.ok())
        return d->failure;
    if (index < 0 || index >= d->paths.size())
        return {Problem::NoSheet};
    return d->scanPart(d->paths[index], [&](XmlScanner &xml) -> Failure {
        int rowsWithText = 0;
        int rowNumber = 0;
        int column = -1;
        QList<Cell> cells;
        // The cell being read: its type and style, its value (<v>) and its inline text (<is>).
        QString type, value, inlineText;
        qsizetype bytes = 0;
        int style = 0;
        bool inData = false, inCell = false, inValue = false, inInline = false, inText = false, inGuide = false;
        for (;;) {
            const XmlScanner::Token token = xml.next();
            switch (token) {
            case XmlScanner::Token::Start: {
                const QByteArrayView name = xml.name();
                if (name == "sheetData") {
                    inData = !xml.empty();
                } else if (!inData) {
                    break;
                } else if (name == "row") {
                    bool ok = false;
                    const int r = xml.rawAttribute("r").toInt(&ok);
                    rowNumber = ok ? r : rowNumber + 1;
                    if (rowNumber < 1 || rowNumber > kGridRows)
                        return {Problem::DamagedSheet};
                    column = -1;
                } else if (name == "c") {
                    if (rowNumber < 1)
                        break;
                    const int at = columnOf(xml.rawAttribute("r"));
                    column = at < 0 ? column + 1 : at;
                    if (column >= kGridColumns)
                        return {Problem::DamagedSheet};
                    inCell = !xml.empty();
                    type = QString::fromLatin1(xml.rawAttribute("t"));
                    style = xml.rawAttribute("s").toInt();
                    value.clear();
                    inlineText.clear();
                    bytes = 0;
                } else if (inCell && name == "v") {
                    inValue = !xml.empty();
                } else if (inCell && name == "is") {
                    inInline = !xml.empty();
                    type = QStringLiteral("inlineStr");
                } else if (inInline && name == "rPh") {
                    inGuide = !xml.empty();
                } else if (inInline && name == "t") {
                    inText = !inGuide && !xml.empty();
                }
                break;
            }
            case XmlScanner::Token::End: {
                const QByteArrayView name = xml.name();
                if (name == "sheetData") {
                    inData = false;
                } else if (name == "v") {
                    inValue = false;
                } else if (name == "t") {
                    inText = false;
                } else if (name == "rPh") {
                    inGuide = false;
                } else if (name == "is") {
                    inInline = false;
                } else if (name == "c" && inCell) {
                    inCell = false;
                    Cell cell;
                    if (!d->cellOf(type, value, inlineText, style, cell))
                        return {Problem::DamagedSheet};
                    if (cell.text.isEmpty())
                        break;
                    if (column >= d->budget.limits.columns)
                        return {Problem::OverLimit, ReadLimits::Which::Columns};
                    cell.column = column;
                    cells.append(std::move(cell));
                } else if (name == "row" && inData && !cells.isEmpty()) {
                    if (++rowsWithText > d->budget.limits.rows)
                        return {Problem::OverLimit, ReadLimits::Which::Rows};
                    if (!take(rowNumber, cells))
                        return {};
                    cells.clear();
                }
                break;
            }
            case XmlScanner::Token::Text:
                if (!inValue && !inText)
                    break;
                bytes += xml.textBytes();
                if (bytes > d->budget.limits.cellBytes)
                    return {Problem::OverLimit, ReadLimits::Which::CellBytes};
                (inValue ? value : inlineText) += xml.text();
                break;
            default:
                return endOf(token);
            }
        }
    }, Problem::NoSheet);
}

} // namespace Xlsx
