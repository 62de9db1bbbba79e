#include "core/transfer/XlsxReader.h"

#include "data/LibraryFunctions.h"

#include <minizip/unzip.h>

#include <QFile>

#include <QXmlStreamReader>
#include <cmath>

namespace Xlsx {

namespace {

// Excel's own limits: a cell reference beyond them is a damaged file, not a reason to allocate.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The zip library's functions used here. The library is loaded with the first workbook read,
// not at every start of the program: most sessions never import a workbook. It is the copy the
// workbook writer uses too (both name it libminizip.so.1), so the two always share one.
struct ZipLibrary {
    decltype(&::unzOpen64) open = nullptr;
    decltype(&::unzClose) close = nullptr;
    decltype(&::unzLocateFile) locateFile = nullptr;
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
        library.find(f.close, "unzClose");
        library.find(f.locateFile, "unzLocateFile");
        library.find(f.openCurrentFile, "unzOpenCurrentFile");
        library.find(f.readCurrentFile, "unzReadCurrentFile");
        library.find(f.closeCurrentFile, "unzCloseCurrentFile");
        f.loaded = library.complete();
        return f;
    }();
    return functions;
}

// An open archive, closed on scope exit. Only made once zipLibrary() is loaded.
class Archive {
public:
    explicit Archive(const QString &path)
        : m_zip(zipLibrary().open(QFile::encodeName(path).constData()))
    {
    }
    ~Archive()
    {
        if (m_zip)
            zipLibrary().close(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    bool isOpen() const { return m_zip != nullptr; }

    // The whole content of one member, found by its name without regard to case.
    bool read(const QString &name, QByteArray &out)
    {
        out.clear();
        const ZipLibrary &zip = zipLibrary();
        if (zip.locateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK || zip.openCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buffer[65536];
        int n = 0;
        while ((n = zip.readCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        // Closing checks the member's checksum once it has been read whole.
        return zip.closeCurrentFile(m_zip) == UNZ_OK && n == 0;
    }

private:
    unzFile m_zip;
};

// The text of the current element (a <si> or <is>): its <t> pieces joined, leaving out the
// phonetic guides (<rPh>) Excel adds to East Asian text.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray &data)
{
    QStringList out;
    QXmlStreamReader xml(data);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"sst")
            continue;
        if (xml.name() == u"si")
            out << richText(xml);
        else
            xml.skipCurrentElement();
    }
    return out;
}

// The worksheet the workbook lists first, as a path inside the archive.
QString firstSheetPath(Archive &zip)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray workbook, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), workbook) || !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), rels))
        return fallback;
    QString id;
    QXmlStreamReader wb(workbook);
    while (!wb.atEnd() && id.isEmpty()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == u"sheet")
            id = wb.attributes().value(kRelationships, QStringLiteral("id")).toString();
    }
    if (id.isEmpty())
        return fallback;
    QXmlStreamReader rx(rels);
    while (!rx.atEnd()) {
        if (rx.readNext() == QXmlStreamReader::StartElement && rx.name() == u"Relationship"
            && rx.attributes().value(QStringLiteral("Id")) == id) {
            const QString target = rx.attributes().value(QStringLiteral("Target")).toString();
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return fallback;
}

// "BC12" gives column 54 (counted from 0); -1 when the reference has no letters.
int columnOf(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            column = column * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            column = column * 26 + (u - u'a' + 1);
        else
            break;
        if (++letters > 3)
            return kMaxColumns;
    }
    return letters == 0 ? -1 : column - 1;
}

// A number as a person would type it: whole numbers without a fraction or exponent (a student
// number stored as a number reads as its digits).
QString numberText(const QString &raw)
{
    bool ok = false;
    const double d = raw.toDouble(&ok);
    if (!ok)
        return raw;
    if (std::trunc(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString cellValue(const QString &type, const QString &v, const QString &inlineText, const QStringList &shared, bool &bad)
{
    if (type == u"s") {
        bool ok = false;
        const int k = v.toInt(&ok);
        if (!ok || k < 0 || k >= shared.size()) {
            bad = true;
            return QString();
        }
        return shared[k];
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"str" || type == u"e")
        return v;
    if (type == u"b")
        return v == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.isEmpty() ? QString() : numberText(v);
}

} // namespace

Sheet readFirstSheet(const QString &path)
{
    Sheet out;
    if (!zipLibrary().loaded) {
        out.cause = QStringLiteral("找不到读取Excel文件所需的程序库%1,请重新安装本程序").arg(kZipLibrary.file());
        return out;
    }
    Archive zip(path);
    if (!zip.isOpen()) {
        out.cause = QStringLiteral("无法打开 Excel 文件(不是 .xlsx 格式或已损坏)");
        return out;
    }
    QStringList shared;
    QByteArray data;
    if (zip.read(QStringLiteral("xl/sharedStrings.xml"), data))
        shared = sharedStrings(data);
    if (!zip.read(firstSheetPath(zip), data)) {
        out.cause = QStringLiteral("Excel 文件中找不到工作表");
        return out;
    }

    QXmlStreamReader xml(data);
    int rowIndex = -1;
    bool bad = false;
    while (!xml.atEnd() && !bad) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            rowIndex = ok ? r - 1 : rowIndex + 1;
            if (rowIndex < 0 || rowIndex >= kMaxRows) {
                bad = true;
                break;
            }
            while (out.rows.size() <= rowIndex)
                out.rows.append(QStringList());
            continue;
        }
        if (xml.name() != u"c" || rowIndex < 0)
            continue;
        QStringList &row = out.rows[rowIndex];
        const QXmlStreamAttributes attributes = xml.attributes();
        int column = columnOf(attributes.value(QStringLiteral("r")));
        if (column < 0)
            column = int(row.size());
        if (column >= kMaxColumns) {
            bad = true;
            break;
        }
        const QString type = attributes.value(QStringLiteral("t")).toString();
        QString v, inlineText;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                v = xml.readElementText();
            else if (xml.name() == u"is")
                inlineText = richText(xml);
            else
                xml.skipCurrentElement();
        }
        const QString value = cellValue(type, v, inlineText, shared, bad);
        while (row.size() <= column)
            row.append(QString());
        row[column] = value;
    }
    if (bad || xml.hasError()) {
        out.rows.clear();
        out.cause = QStringLiteral("Excel 文件的工作表已损坏");
    }
    return out;
}

} // namespace Xlsx
