// Reading spreadsheet files for the bulk import: the .xlsx reader on files saved by LibreOffice
// and Gnumeric (tests/fixtures), written by libxlsxwriter and put together by hand; cells as the
// sheet shows them through their number formats; files beyond the reading limits; files whose
// content is not what their name says; the CSV reader with its encodings; and the columns found
// by their header names.
#include "core/transfer/CsvReader.h"
#include "core/transfer/Import.h"
#include "core/transfer/NumberFormat.h"
#include "core/transfer/XlsxReader.h"
#include "tests/spreadsheet_support.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

using Table = QList<QStringList>;
using Parts = QList<QPair<QString, QByteArray>>;

namespace {

// Joins SORVANE_SOURCE_DIR with the fixtures directory by adjacent-literal concatenation, so the
// macro has to expand to a string literal; the file name is taken as UTF-8, so Chinese names would
// work as well.
QString fixture(const char *name)
{
    return QStringLiteral(SORVANE_SOURCE_DIR "/tests/fixtures/") + QString::fromUtf8(name);
}

// A sheet of a workbook as rows of the texts it shows (row k of the sheet is rows[k - 1]).
struct SheetRead {
    // Holds the open failure first and is then replaced by the result of read, so a failure from
    // either step ends up here.
    Xlsx::Failure failure;
    // Left empty whenever failure is not ok, so callers never see a half-read sheet.
    Table rows;
};

// Opens the workbook with the given limits and reads sheet `index` through a per-row callback,
// turning the cells into a dense table. Row numbers from the callback are 1-based and column
// indexes 0-based, as the padding below shows.
SheetRead readSheet(const QString &path, int index = 0, const ReadLimits &limits = ReadLimits())
{
    Xlsx::Workbook book(path, limits);
    SheetRead out;
    // A workbook that fails to open is not read at all; its failure is returned with no rows.
    out.failure = book.failure();
    if (!out.failure.ok())
        return out;
    out.failure = book.read(index, [&out](int row, const QList<Xlsx::Cell> &cells) {
        // Pads with empty rows up to the reported row number, so skipped rows stay visible. For
        // example, if the first call reports row 3, the table becomes three rows and the first two
        // are empty.
        while (out.rows.size() < row)
            out.rows << QStringList();
        QStringList &shown = out.rows[row - 1];
        for (const Xlsx::Cell &cell : cells) {
            // Pads the row out to column + 1 entries, so a gap between cells reads as an empty
            // string. A cell in column 2 of an empty row gives {"", "", text}.
            while (shown.size() <= cell.column)
                shown << QString();
            shown[cell.column] = cell.text;
        }
        // The callback answers true for every row it is given.
        return true;
    });
    // Rows gathered before a read failure are dropped, which is what xlsxDamaged relies on when it
    // checks for no rows.
    if (!out.failure.ok())
        out.rows.clear();
    return out;
}

// The rows without their trailing empty cells, so that tables compare by what they show.
Table trimmed(Table t)
{
    // Only trailing empty strings are removed and no row is deleted, so a blank sheet row compares
    // equal to an empty list {}.
    for (QStringList &row : t) {
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    return t;
}

// Wraps row XML in a minimal worksheet in the spreadsheetml main namespace: only sheetData, with
// no dimension or columns element.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

} // namespace

// A Qt Test class in which every private slot is a test. Each slot ending in _data fills the table
// that the slot of the same name then reads with QFETCH, running once per newRow.
class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void xlsxFromLibxlsxwriter();
    void xlsxByHand_data();
    void xlsxByHand();
    void xlsxDamaged_data();
    void xlsxDamaged();
    void csvRecords_data();
    void csvRecords();
    void csvEncodings_data();
    void csvEncodings();
    void columns_data();
    void columns();
    void checkInTimes_data();
    void checkInTimes();
    void numberFormats_data();
    void numberFormats();
    void builtInFormats();
    void lostDigits();
    void savedBySpreadsheets_data();
    void savedBySpreadsheets();
    void fileKinds_data();
    void fileKinds();
    void csvEncodingHint();
    void hostileFiles_data();
    void hostileFiles();
};

// What a spreadsheet program writes: shared strings, numbers (a student number kept as a
// number reads as its digits), gaps in a row and whole empty rows.
void TestTransfer::xlsxFromLibxlsxwriter()
{
    // The temporary directory and the files written in it are removed when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.xlsx"));
    // Entries beginning with '#' come back without it, in the form the number shows: "#1e20" reads
    // as "1E+20" and "#2.5" as "2.5". Empty entries and the empty fourth row are kept, so gaps and
    // blank rows are covered.
    const Table rows{
        {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("备注")},
        {QStringLiteral("#2023000123"), QStringLiteral("张三"), QStringLiteral("101"), QString()},
        {QStringLiteral("S-2"), QString(), QStringLiteral("#102"), QStringLiteral("逗号,引号\"")},
        {},
        {QStringLiteral("#2.5"), QStringLiteral("李四"), QStringLiteral("#1e20"), QStringLiteral("张三")},
    };
    QVERIFY(Spreadsheet::writeXlsx(path, rows));
    const SheetRead sheet = readSheet(path);
    QVERIFY(sheet.failure.ok());
    // The second row has only three entries because trimmed drops its trailing empty cell. The
    // fourth row stays {} because readSheet pads skipped row numbers.
    const Table expected{
        {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("备注")},
        {QStringLiteral("2023000123"), QStringLiteral("张三"), QStringLiteral("101")},
        {QStringLiteral("S-2"), QString(), QStringLiteral("102"), QStringLiteral("逗号,引号\"")},
        {},
        {QStringLiteral("2.5"), QStringLiteral("李四"), QStringLiteral("1E+20"), QStringLiteral("张三")},
    };
    QCOMPARE(trimmed(sheet.rows), expected);
}

// Parts written by hand: inline strings, rich text with phonetic guides, cells without a
// reference, a first sheet that is not sheet1.xml, booleans and formula results.
void TestTransfer::xlsxByHand_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<Table>("expected");

    // Row 2 is absent, so the expected table has an empty middle row. xml:space="preserve" keeps
    // the spaces around 宿舍号. The t="str" formula cell reads as its stored value 2, not as its
    // formula.
    QTest::newRow("inline strings, gaps, rows numbered")
        << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"),
                                             sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>学号</t></is></c>"
                                                      "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 宿舍号 </t></is></c></row>"
                                                      "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"C3\" t=\"str\"><f>1+1</f><v>2</v></c></row>")}}
        << Table{{QStringLiteral("学号"), QString(), QStringLiteral(" 宿舍号 ")}, {}, {QStringLiteral("7"), QString(), QStringLiteral("2")}};

    // The runs of a rich string are joined and the rPh phonetic text is dropped, giving 王小明. Cells
    // without an r attribute take consecutive columns. A t="b" value of 1 shows as TRUE.
    QTest::newRow("shared rich text without phonetics, cells without reference")
        << Parts{
               {QStringLiteral("xl/sharedStrings.xml"),
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
                "<si><r><t>王</t></r><r><rPr><b/></rPr><t>小明</t></r><rPh sb=\"0\" eb=\"1\"><t>ワン</t></rPh></si>"
                "<si><t>女</t></si></sst>"},
               {QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetXml("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"b\"><v>1</v></c></row>")}}
        << Table{{QStringLiteral("王小明"), QStringLiteral("女"), QStringLiteral("TRUE")}};

    // Covers several things at once: an x: namespace prefix, single-quoted attributes, character
    // references, CDATA kept literally, and a comment skipped. A literal CR LF becomes LF, while
    // &#13; stays a CR, as XML end-of-line handling requires. Spaces around the <v> number are
    // dropped.
    QTest::newRow("prefixes, entities, character data, comments, line ends")
        << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"),
                  "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                  "<!-- a note --><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>a&amp;b&#x4E2D;&#25991;<![CDATA[<c>]]>&lt;</x:t></x:is></x:c>"
                  "<x:c r='B1' t='inlineStr'><x:is><x:t>two\r\nlines&#13;</x:t></x:is></x:c><x:c r=\"C1\"><x:v> 42 </x:v></x:c></x:row>"
                  "</x:sheetData></x:worksheet>"}}
        << Table{{QStringLiteral("a&b中文<c><"), QStringLiteral("two\nlines\r"), QStringLiteral("42")}};

    // The workbook lists 名单 first through rId7, whose target is an absolute part path. The
    // expected single cell, 2 in B1, can only come from 名单.xml, so reading sheet1.xml by its file
    // name would fail this case.
    QTest::newRow("first sheet named by the workbook")
        << Parts{
               {QStringLiteral("xl/workbook.xml"),
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheets><sheet name=\"名单\" sheetId=\"2\" r:id=\"rId7\"/><sheet name=\"旧\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
               {QStringLiteral("xl/_rels/workbook.xml.rels"),
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/名单.xml\"/></Relationships>"},
               {QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
               {QStringLiteral("xl/worksheets/名单.xml"), sheetXml("<row r=\"1\"><c r=\"B1\"><v>2</v></c></row>")}}
        << Table{{QString(), QStringLiteral("2")}};
}

void TestTransfer::xlsxByHand()
{
    QFETCH(Parts, parts);
    QFETCH(Table, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
    // The workbook is built only from the given parts, so each case shows which parts the reader
    // can do without.
    QVERIFY(Spreadsheet::writeZip(path, parts));
    const SheetRead sheet = readSheet(path);
    QVERIFY(sheet.failure.ok());
    QCOMPARE(trimmed(sheet.rows), expected);
}

// Files that are no workbook, or whose sheet is damaged, are refused with a cause and no rows.
void TestTransfer::xlsxDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Parts>("parts");
    // The only case with no parts, so its CSV text is written raw under the .xlsx name.
    QTest::newRow("not a zip") << QByteArray("学号,姓名\n1,2\n") << Parts{};
    // A valid zip that holds no worksheet part.
    QTest::newRow("no sheet") << QByteArray() << Parts{{QStringLiteral("readme.txt"), "x"}};
    // The <c> element is never closed, so the sheet XML is malformed.
    QTest::newRow("broken xml") << QByteArray()
                                << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c><v>1</v></row>")}};
    // Refers to shared string 5 in a workbook that has no shared strings part.
    QTest::newRow("shared string out of range")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c t=\"s\"><v>5</v></c></row>")}};
    // ZZZZZ lies far past the last spreadsheet column, XFD.
    QTest::newRow("column beyond the sheet")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c r=\"ZZZZZ1\"><v>5</v></c></row>")}};
    // The row number is far above the 1048576 rows a sheet can hold.
    QTest::newRow("row beyond the sheet")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row r=\"99999999\"><c><v>5</v></c></row>")}};
}

void TestTransfer::xlsxDamaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Parts, parts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    // An empty parts list selects the raw-bytes path; every other case is zipped.
    if (parts.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else {
        QVERIFY(Spreadsheet::writeZip(path, parts));
    }
    const SheetRead sheet = readSheet(path);
    QVERIFY(!sheet.failure.ok());
    QVERIFY(sheet.rows.isEmpty());
}

void TestTransfer::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Table>("expected");
    QTest::newRow("plain, CR LF") << QStringLiteral("a,b\r\n1,2\r\n") << Table{{"a", "b"}, {"1", "2"}};
    QTest::newRow("LF, no final line end") << QStringLiteral("a,b\n1,2") << Table{{"a", "b"}, {"1", "2"}};
    // A lone CR ends a record just as LF and CR LF do.
    QTest::newRow("CR only") << QStringLiteral("a\r1\r") << Table{{"a"}, {"1"}};
    // Inside quotes, commas and line breaks are kept as they are, and a doubled quote stands for
    // one quote.
    QTest::newRow("quoted comma, quote and line break")
        << QStringLiteral("\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n") << Table{{"x,y", "say \"hi\"", "two\r\nlines"}};
    // An empty line is a record of one empty field, not a skipped line.
    QTest::newRow("empty fields and empty line") << QStringLiteral(",a,\r\n\r\nb\r\n") << Table{{"", "a", ""}, {""}, {"b"}};
    QTest::newRow("quoted empty field") << QStringLiteral("\"\",x") << Table{{"", "x"}};
    QTest::newRow("quote inside an unquoted field") << QStringLiteral("a\"b,c") << Table{{"a\"b", "c"}};
    // Text after a closing quote is appended to the field. In "e"f"g", the quote before f closes
    // the field, and the later quotes are kept literally, giving ef"g".
    QTest::newRow("text after a closing quote") << QStringLiteral("\"ab\"cd,\"e\"f\"g\"") << Table{{"abcd", "ef\"g\""}};
    QTest::newRow("a doubled quote first in a quoted field") << QStringLiteral("\"\"\"a\",b") << Table{{"\"a", "b"}};
    // The second quote is followed by x, not by another quote, so it closes an empty quoted field;
    // x"y" then follows as literal text.
    QTest::newRow("a quote after an empty quoted field") << QStringLiteral("\"\"x\"y\"") << Table{{"x\"y\""}};
    // An unterminated quote runs to the end of the input, line break included.
    QTest::newRow("quote left open at the end") << QStringLiteral("a,\"b\r\nc") << Table{{"a", "b\r\nc"}};
    // A lone comma with no line end still makes a record of two empty fields.
    QTest::newRow("blank last line without a line end") << QStringLiteral("a\r\n,") << Table{{"a"}, {"", ""}};
    // Empty input yields no records at all, not one empty record.
    QTest::newRow("nothing") << QString() << Table{};
}

void TestTransfer::csvRecords()
{
    QFETCH(QString, text);
    QFETCH(Table, expected);
    QCOMPARE(Csv::parse(text), expected);
}

// The encoding as detected, and as chosen by the user over the detection.
void TestTransfer::csvEncodings_data()
{
    // Enum values travel as ints through the QTest table and are cast back in csvEncodings.
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("readsBack");
    using S = Spreadsheet::Encoding;
    using C = Csv::Encoding;
    // written uses the writer's encodings, including UTF-8 with a BOM; wanted and used use the
    // reader's encodings, where Auto asks for detection.
    QTest::newRow("UTF-8 detected") << int(S::Utf8) << int(C::Auto) << int(C::Utf8) << true;
    QTest::newRow("UTF-8 with BOM detected") << int(S::Utf8Bom) << int(C::Auto) << int(C::Utf8) << true;
    QTest::newRow("GB18030 detected") << int(S::Gb18030) << int(C::Auto) << int(C::Gb18030) << true;
    QTest::newRow("GB18030 chosen") << int(S::Gb18030) << int(C::Gb18030) << int(C::Gb18030) << true;
    QTest::newRow("BOM file read as UTF-8 when chosen") << int(S::Utf8Bom) << int(C::Utf8) << int(C::Utf8) << true;
    // A forced wrong encoding still decodes without a cause, but the text differs from what was
    // written.
    QTest::newRow("GB18030 file forced to UTF-8") << int(S::Gb18030) << int(C::Utf8) << int(C::Utf8) << false;
    QTest::newRow("UTF-8 file forced to GB18030") << int(S::Utf8) << int(C::Gb18030) << int(C::Gb18030) << false;
}

void TestTransfer::csvEncodings()
{
    QFETCH(int, written);
    QFETCH(int, wanted);
    QFETCH(int, used);
    QFETCH(bool, readsBack);
    // Contains Chinese text, whose bytes differ between UTF-8 and GB18030, so a wrong decoding is
    // bound to change the text.
    const QString text = QStringLiteral("学号,姓名,宿舍号\r\n20230001,欧阳娜娜,东3-101\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    QVERIFY(Spreadsheet::writeCsv(path, text, Spreadsheet::Encoding(written)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const Csv::Decoded d = Csv::decode(f.readAll(), Csv::Encoding(wanted));
    // Decoding never reports a cause here, not even when the chosen encoding is wrong.
    QCOMPARE(d.cause, QString());
    QCOMPARE(int(d.used), used);
    QCOMPARE(d.text == text, readsBack);
    // The BOM is removed even when UTF-8 is chosen explicitly, not only when it is detected.
    QVERIFY(!d.text.startsWith(QChar(0xFEFF)));
}

// Columns by header name in any order, under the other names a list uses and with spaces left
// out; the header found below title rows within the first 10; the columns not imported named;
// blank rows left out; a missing required column refused with its name; the apostrophe our CSV
// export puts before formula-like texts taken off.
void TestTransfer::columns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<Table>("values");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QStringList>("leftOut");
    // The expected values follow Import::fieldsOf order. Going by these cases, that is 学号, 姓名, 性别,
    // 院系, 专业, 班级, 联系方式, 宿舍号, 入住日期, 室友学号, 不同住 for residents, and 宿舍号, 可住人数, 入住性别, phone, 网线端口, 宿舍设施
    // for rooms.
    const int residents = int(Import::Kind::Residents);
    const int rooms = int(Import::Kind::Rooms);
    Table tenTitles(10, QStringList{"标题"});

    QTest::newRow("residents in another order, extras, 电话, blank lines")
        << residents
        << Table{{}, {"宿舍号", "备注", " 姓名 ", "学号", "电话", "性别"}, {"101", "x", "张三 ", " 1", "866", "男"}, {"", " "}, {"102", "", "李四", "2"}}
        << QString()
        << Table{{"1", "张三", "男", "", "", "", "866", "101", ""}, {"2", "李四", "", "", "", "", "", "102", ""}}
        << QList<int>{3, 5} << QStringList{"备注"};
    // Of two 学号 columns the first is used, and the second is reported in leftOut under its name.
    QTest::newRow("residents: 联系方式 and the first of two 学号 columns")
        << residents << Table{{"学号", "姓名", "宿舍号", "联系方式", "学号", "院系", "专业", "班级"}, {"1", "甲", "101", "139", "9", "经管", "会计", "2006级1班"}}
        << QString() << Table{{"1", "甲", "", "经管", "会计", "2006级1班", "139", "101", ""}} << QList<int>{2} << QStringList{"学号"};
    QTest::newRow("title rows above the header")
        << residents << Table{{"2026级新生住宿名单"}, {"制表日期:", "2026-08-20"}, {}, {"学号", "姓名", "宿舍号"}, {"1", "甲", "101"}}
        << QString() << Table{{"1", "甲", "", "", "", "", "", "101", ""}} << QList<int>{5} << QStringList{};
    // Row 1 names 学号 but not all three required columns, so row 2 is taken as the header.
    QTest::newRow("a title row naming a required column is no header")
        << residents << Table{{"学号", "名单"}, {"学号", "姓名", "宿舍号"}, {"1", "甲", "101"}}
        << QString() << Table{{"1", "甲", "", "", "", "", "", "101", ""}} << QList<int>{3} << QStringList{};
    // With ten title rows the header falls on row 11, beyond the search, so nothing is found and
    // all three required columns are named as missing.
    QTest::newRow("header on row 11")
        << residents << tenTitles + Table{{"学号", "姓名", "宿舍号"}, {"1", "甲", "101"}}
        << QStringLiteral("文件缺少“学号”、“姓名”、“宿舍号”列,未导入任何数据。") << Table{} << QList<int>{} << QStringList{};
    QTest::newRow("header on row 10")
        << residents << Table(9, QStringList{"标题"}) + Table{{"学号", "姓名", "宿舍号"}, {"1", "甲", "101"}}
        << QString() << Table{{"1", "甲", "", "", "", "", "", "101", ""}} << QList<int>{11} << QStringList{};
    // The ideographic space, the doubled space and the tab are removed from header names. 学院,
    // 年级/班级, 手机号 and 房间号 are then read as 院系, 班级, 联系方式 and 宿舍号.
    QTest::newRow("spaces and other names")
        << residents
        << Table{{"学\u3000号", "姓  名", "学院", "年级/班级", "手机号", "房间号", "性\t别"}, {"1", "甲", "经管", "2026级1班", "139", "101", "男"}}
        << QString() << Table{{"1", "甲", "男", "经管", "", "2026级1班", "139", "101", ""}} << QList<int>{2} << QStringList{};
    // Where two names fill the same field, the earlier column wins: 联系电话 over 手机 and 院系 over 学院.
    // The later ones go to leftOut.
    QTest::newRow("more other names, full-width slash")
        << residents
        << Table{{"学号", "姓名", "宿舍", "年级／班级", "联系电话", "手机", "院系", "学院"}, {"1", "甲", "101", "2026级1班", "139", "138", "经管", "外语"}}
        << QString() << Table{{"1", "甲", "", "经管", "", "2026级1班", "139", "101", ""}} << QList<int>{2} << QStringList{"手机", "学院"};
    QTest::newRow("年级班级, 电话, 手机号 alone")
        << residents << Table{{"学号", "姓名", "宿舍号", "年级班级", "手机"}, {"1", "甲", "101", "2026级1班", "139"}}
        << QString() << Table{{"1", "甲", "", "", "", "2026级1班", "139", "101", ""}} << QList<int>{2} << QStringList{};
    QTest::newRow("the resident list's export")
        << residents
        << Table{{"姓名", "学号", "性别", "院系", "专业", "班级", "联系方式", "入住日期", "宿舍号"},
                 {"甲", "1", "男", "经管", "会计", "2006级1班", "139", "2026-09-01 08:30:00", "101"}}
        << QString() << Table{{"1", "甲", "男", "经管", "会计", "2006级1班", "139", "101", "2026-09-01 08:30:00"}} << QList<int>{2}
        << QStringList{};
    // The apostrophe is removed only before -, + , @ or =. So '-0012 becomes -0012 and '=1+1
    // becomes =1+1, while 'abc and a lone ' are kept as typed.
    QTest::newRow("apostrophes of our CSV")
        << residents << Table{{"学号", "姓名", "宿舍号", "班级", "专业", "院系"}, {"'-0012", "'+王五", "'@1", "'=1+1", "'abc", "'"}}
        << QString() << Table{{"-0012", "+王五", "", "'", "'abc", "=1+1", "", "@1", ""}} << QList<int>{2} << QStringList{};
    // An empty 宿舍号 passes without a problem, and the two wish columns fill the last two fields.
    QTest::newRow("roommate wishes of the waiting")
        << residents << Table{{"学号", "姓名", "宿舍号", "室友学号", "不同住"}, {"1", "甲", "", "2 3", "4"}}
        << QString() << Table{{"1", "甲", "", "", "", "", "", "", "", "2 3", "4"}} << QList<int>{2} << QStringList{};
    QTest::newRow("residents without 宿舍号")
        << residents << Table{{"学号", "姓名", "性别"}, {"1", "甲", "男"}} << QStringLiteral("文件缺少“宿舍号”列,未导入任何数据。") << Table{}
        << QList<int>{} << QStringList{};
    QTest::newRow("residents without 学号 and 姓名")
        << residents << Table{{"名字", "宿舍号"}} << QStringLiteral("文件缺少“学号”、“姓名”列,未导入任何数据。") << Table{} << QList<int>{}
        << QStringList{};
    // 房间 is not one of the names for 宿舍号, so the row with 学号 and 姓名 is used and only 宿舍号 is
    // reported as missing.
    QTest::newRow("the likeliest header row named")
        << residents << Table{{"名单"}, {"学号", "姓名", "房间"}, {"1", "甲", "101"}}
        << QStringLiteral("文件缺少“宿舍号”列,未导入任何数据。") << Table{} << QList<int>{} << QStringList{};
    QTest::newRow("empty file") << residents << Table{} << QStringLiteral("文件缺少“学号”、“姓名”、“宿舍号”列,未导入任何数据。") << Table{}
                                << QList<int>{} << QStringList{};
    QTest::newRow("rooms")
        << rooms << Table{{"宿舍设施", "可住人数", "宿舍号", "楼层"}, {"桌椅4套", "4", "101", "1"}}
        << QString() << Table{{"101", "4", "", "", "", "桌椅4套"}} << QList<int>{2} << QStringList{"楼层"};
    QTest::newRow("the room list's export (电话号码)")
        << rooms << Table{{"宿舍号", "入住性别", "电话号码", "可住人数", "网线端口", "宿舍设施"}, {"101", "男", "8661", "4", "1-24", "桌椅"}}
        << QString() << Table{{"101", "4", "男", "8661", "1-24", "桌椅"}} << QList<int>{2} << QStringList{};
    // 宿舍电话 fills the phone field; 空缺人数 and 成员名单 match no field and are named in leftOut.
    QTest::newRow("the room search's export")
        << rooms << Table{{"宿舍号", "宿舍电话", "网线端口", "可住人数", "空缺人数", "成员名单"}, {"101", "8661", "1-24", "4", "2", "甲,乙"}}
        << QString() << Table{{"101", "4", "", "8661", "1-24", ""}} << QList<int>{2} << QStringList{"空缺人数", "成员名单"};
    QTest::newRow("rooms without 可住人数")
        << rooms << Table{{"宿舍号", "入住性别"}} << QStringLiteral("文件缺少“可住人数”列,未导入任何数据。") << Table{} << QList<int>{}
        << QStringList{};
}

void TestTransfer::columns()
{
    QFETCH(int, kind);
    QFETCH(Table, table);
    QFETCH(QString, cause);
    QFETCH(Table, values);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, leftOut);
    const Import::Rows rows = Import::fromTable(table, Import::Kind(kind));
    QCOMPARE(rows.cause, cause);
    // The rows name the fields they use; the others are empty.
    for (QStringList &row : values) {
        while (row.size() < Import::fieldsOf(Import::Kind(kind)).size())
            row << QString();
    }
    Table gotValues;
    QList<int> gotLines;
    for (const Import::Row &r : rows.rows) {
        gotValues << r.values;
        gotLines << r.line;
        // None of these cases should raise a per-row problem.
        QCOMPARE(r.problems, QStringList());
    }
    QCOMPARE(gotValues, values);
    QCOMPARE(gotLines, lines);
    QCOMPARE(rows.leftOut, leftOut);
}

// A check-in time as lists write it, stored in the program's one form; anything else a problem.
void TestTransfer::checkInTimes_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("problem");
    QTest::newRow("the program's own form") << "2026-09-01 08:30:00" << "2026-09-01 08:30:00" << false;
    QTest::newRow("a date alone") << "2026-09-01" << "2026-09-01 00:00:00" << false;
    QTest::newRow("slashes, one digit") << "2026/9/1 8:30" << "2026-09-01 08:30:00" << false;
    QTest::newRow("Chinese") << "2026年9月1日" << "2026-09-01 00:00:00" << false;
    QTest::newRow("Chinese with time") << "2026年9月1日 8时30分" << "2026-09-01 08:30:00" << false;
    // An impossible date is kept as typed and marked with the problem text.
    QTest::newRow("no such day") << "2026-02-30" << "2026-02-30" << true;
    QTest::newRow("a word") << "开学第一天" << "开学第一天" << true;
    // An empty cell stays empty in the row and is not marked as a problem.
    QTest::newRow("empty: the time of the import") << "" << "" << false;
}

void TestTransfer::checkInTimes()
{
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QFETCH(bool, problem);
    const Import::Rows rows = Import::fromTable({{"学号", "姓名", "宿舍号", "入住日期"}, {"1", "甲", "101", cell}}, Import::Kind::Residents);
    QCOMPARE(rows.cause, QString());
    QCOMPARE(rows.rows.size(), 1);
    // The field is found by its name in fieldsOf, so the check does not depend on where 入住日期 sits
    // in the field order.
    QCOMPARE(rows.rows[0].values.at(Import::fieldsOf(Import::Kind::Residents).indexOf(QStringLiteral("入住日期"))), stored);
    QCOMPARE(rows.rows[0].problems,
             problem ? QStringList{QStringLiteral("入住日期无法识别(应为 2026-09-01 08:30:00 这样的日期和时间)")} : QStringList());
}

// A number as the sheet shows it through its cell's format code, from the number's own digits.
void TestTransfer::numberFormats_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("dateTime");
    // The lambda pushes its values in the order the columns were added (code, number, date1904,
    // shown, dateTime), even though its own parameters come in a different order.
    const auto row = [](const char *name, const QString &code, const QString &number, const QString &shown, bool dateTime = false,
                        bool date1904 = false) { QTest::newRow(name) << code << number << date1904 << shown << dateTime; };
    row("General, whole", "General", "13800000001", "13800000001");
    // The stored binary approximation 2.2999999999999998 shows as 2.3, yet the 16-digit whole
    // number below is kept exactly as written.
    row("General, binary fraction", "General", "2.2999999999999998", "2.3");
    row("General, small", "General", "0.000123", "0.000123");
    row("General, huge with exponent", "General", "1.5E+20", "1.5E+20");
    row("General, 16 digits as written", "General", "1234567890123456", "1234567890123456");
    row("empty code", "", "-7", "-7");
    row("text format", "@", "123", "123");
    row("zero padding", "0000000000", "23010002", "0023010002");
    // A number longer than its zero pattern keeps all its digits.
    row("zero padding, longer number", "0000", "123456", "123456");
    row("decimals", "0.00", "6", "6.00");
    // The rounding works on the decimal digits as written. 2.345 gives 2.35, where a double, being
    // just under 2.345, would round down.
    row("decimals rounded half up", "0.00", "2.345", "2.35");
    // Rounding carries through the nines: 9.96 gives 10.0.
    row("decimals rounded up through 9", "0.0", "9.96", "10.0");
    row("optional decimals", "0.##", "3.10", "3.1");
    row("decimals without integer marks", ".00", "12.5", "12.50");
    row("thousands", "#,##0", "1234567", "1,234,567");
    // Halves round away from zero: -1234.565 gives -1,234.57.
    row("thousands, negative, decimals", "#,##0.00", "-1234.565", "-1,234.57");
    row("percent", "0%", "0.25", "25%");
    row("digits with literals between", "000-0000-0000", "13800000001", "138-0000-0001");
    row("quoted and escaped literals", "\"第\"0\\栋", "3", "第3栋");
    // The second section is used for negatives, without a minus sign.
    row("negative section", "0;(0)", "-5", "(5)");
    row("zero section", "0;-0;\"零\"", "0", "零");
    row("colour and condition-free brackets", "[Red]0.0", "1.25", "1.3");
    // Scientific, fraction and conditional codes fall back to General instead of being rendered.
    row("scientific shown as General", "0.00E+00", "20000000000", "20000000000");
    row("fraction shown as General", "# ?/?", "1.5", "1.5");
    row("condition shown as General", "[>100]0;0.00", "5", "5");
    // Serial 46113 is 2026-04-01, as the Chinese date case below shows. 46046 is 67 days earlier,
    // 2026-01-24, hence 1-24.
    row("month-day as LibreOffice writes it", "m\\-dd", "46113", "4-01", true);
    row("month-day without padding", "m\\-d", "46046", "1-24", true);
    row("m/d/yy", "m/d/yy", "46113", "4/1/26", true);
    // 0.354166666664 of a day is 8.5 hours, which is 08:30:00.
    row("date and time", "yyyy-mm-dd hh:mm:ss", "46266.354166666664", "2026-09-01 08:30:00", true);
    row("time from 21 digits", "h:mm", "0.354166666666666666658", "8:30", true);
    // mm directly before ss means minutes. 0.0006944444444444445 of a day is 60 seconds, so it
    // shows as 01:00.
    row("minutes before seconds", "mm:ss", "0.0006944444444444445", "01:00", true);
    // 0.75 of a day is 18:00, shown on the twelve-hour clock as 06 PM.
    row("twelve hours", "hh:mm AM/PM", "0.75", "06:00 PM", true);
    row("Chinese morning and afternoon", "上午/下午h\"时\"mm\"分\"", "0.75", "下午6时00分", true);
    // [h] counts elapsed hours: 1.5 days gives 36.
    row("elapsed hours", "[h]:mm", "1.5", "36:00", true);
    row("Chinese date", "yyyy\"年\"m\"月\"d\"日\"", "46113", "2026年4月1日", true);
    row("day and month names", "ddd d mmm yyyy", "46113", "Wed 1 Apr 2026", true);
    row("Chinese day names", "[$-804]dddd", "46113", "星期三", true);
    // The 1900 count includes a 29 February 1900, so serial 59 is 28 February, 60 is 29 February
    // and 61 is 1 March.
    row("the 1900 count's 29 February", "yyyy-mm-dd", "60", "1900-02-29", true);
    row("the day after", "yyyy-mm-dd", "61", "1900-03-01", true);
    row("the day before", "yyyy-mm-dd", "59", "1900-02-28", true);
    // In the 1904 count, serial 0 is 1 January 1904.
    row("1904 count", "m/d/yyyy", "0", "1/1/1904", true, true);
    row("a negative date shown as General", "yyyy-mm-dd", "-1", "-1", true);
    // Text that is not a number passes through unchanged, whatever the format code.
    row("a text in a number cell kept", "0000", "abc", "abc");
}

void TestTransfer::numberFormats()
{
    QFETCH(QString, code);
    QFETCH(QString, number);
    QFETCH(bool, date1904);
    QFETCH(QString, shown);
    QFETCH(bool, dateTime);
    const NumberFormat::Format format(code);
    QCOMPARE(format.show(number, date1904), shown);
    QCOMPARE(format.isDateTime(), dateTime);
}

// Built-in formats a workbook names by number only, as a Chinese desk shows them.
void TestTransfer::builtInFormats()
{
    // Id 1 rounds 2.5 up to 3. Dates and times use the Chinese forms, such as 2026/4/1. Id 49 is
    // text, and 164 formats 7 as plain 7.
    const QList<std::tuple<int, QString, QString>> cases{
        {1, "2.5", "3"},       {2, "6", "6.00"},           {14, "46113", "2026/4/1"},      {20, "0.354166666666667", "8:30"},
        {22, "46113.5", "2026/4/1 12:00"}, {31, "46113", "2026年4月1日"}, {49, "123", "123"}, {164, "7", "7"},
    };
    for (const auto &[id, number, shown] : cases)
        QCOMPARE(NumberFormat::Format(NumberFormat::builtInCode(id)).show(number, false), shown);
}

// The numbers a sheet could not hold exactly as typed: more than 15 digits, or an exponent.
void TestTransfer::lostDigits()
{
    // Both 16-digit integers, the 20-digit one and the two exponent forms count as lost digits.
    for (const char *lost : {"1234567890123456", "1234567890123460", "20230100020000000000", "2.023010002E+019", "2.0230100020000001E+19"})
        QVERIFY2(NumberFormat::lostDigits(QString::fromLatin1(lost)), lost);
    // Fifteen digits are kept, and so are long fractions such as 2.2999999999999998 and a date
    // serial with a time part.
    for (const char *kept : {"123456789012345", "13800000001", "2.2999999999999998", "0.1", "-5", "46113.354166666664"})
        QVERIFY2(!NumberFormat::lostDigits(QString::fromLatin1(kept)), kept);
}

// The kept files saved by LibreOffice and Gnumeric, read by the import: the first sheet with a
// header, the header below title rows, header names with spaces and under other names, the
// columns left out named, every cell as the sheet shows it, and the numbers the sheet lost digits
// of as problems.
void TestTransfer::savedBySpreadsheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("leftOut");
    // Each expected row is the line number, the values in field order and the problems joined with
    // ';', all separated by '|'.
    QTest::addColumn<QStringList>("rows"); // line|values...|problems
    const int residents = int(Import::Kind::Residents);
    const int rooms = int(Import::Kind::Rooms);
    // The rows show cells formatted as the sheet shows them: 0103 zero-padded, 4-01 and 08:30 from
    // date and time formats. There is a line break inside a facility text. Both programs' files
    // expect the same rows.
    const QStringList roomRows{"2|101|4|男|8661|4-01|热水器1台\n空调1台|", "3|102|6|女|13800000001|1-24||", "4|0103|2|||08:30|桌椅2套|",
                               "5|104|2|男||A-12||"};
    QTest::newRow("rooms, LibreOffice") << fixture("rooms-libreoffice.xlsx") << rooms << QStringLiteral("宿舍") << QStringList{} << roomRows;
    QTest::newRow("rooms, Gnumeric") << fixture("rooms-gnumeric.xlsx") << rooms << QStringLiteral("宿舍") << QStringList{} << roomRows;
    // %1 is replaced by the sheet line of the student number that lost digits.
    const QString lost = QStringLiteral("第%1行 学号 在表格中是数字,超过15位的部分已丢失;请把该列设为文本后重新输入");
    const auto residentRows = [&lost](const QString &sixteen, const QString &twenty) {
        return QStringList{"4|0023010002|张三|男|经济技术分院|电子商务|2026级1班|13800000001|101|2026-09-01 08:30:00|",
                           "5|2026010003|李四|女|计算机分院|软件技术|2026级2班|138-0000-0002|102||",
                           "6|" + sixteen + "|王五|男|计算机分院|软件技术|2026级2班||101||" + lost.arg(6),
                           "7|" + twenty + "|赵六|男|计算机分院|软件技术|2026级2班||101||" + lost.arg(7),
                           "8|2026010005|钱七|女|外国语学院|日语|2026级3班|13900000005|102|2026-09-02 00:00:00|",
                           "10|2026010006|孙八|男|||||101||"};
    };
    // 室友学号 and 不同住, which these files have no column for, come after 入住日期, empty.
    const auto withWishes = [](QStringList rows) {
        // Inserts "||" at the tenth '|', the one after 入住日期, which adds two empty fields before
        // the problems. For example "…|101|2026-09-01 08:30:00|" becomes "…|101|2026-09-01
        // 08:30:00|||".
        for (QString &row : rows) {
            // Starting at -1 makes the first search begin at position 0.
            qsizetype at = -1;
            for (int k = 0; k < 10; ++k)
                at = row.indexOf(u'|', at + 1);
            row.insert(at, QStringLiteral("||"));
        }
        return rows;
    };
    QTest::newRow("residents, LibreOffice")
        << fixture("residents-libreoffice.xlsx") << residents << QStringLiteral("名单") << QStringList{"籍贯", "备注"}
        << withWishes(residentRows(QStringLiteral("1234567890123460"), QStringLiteral("2.023010002E+19")));
    QTest::newRow("residents, Gnumeric")
        << fixture("residents-gnumeric.xlsx") << residents << QStringLiteral("名单") << QStringList{"籍贯", "备注"}
        << withWishes(residentRows(QStringLiteral("1234567890123456"), QStringLiteral("20230100020000000000")));
}

void TestTransfer::savedBySpreadsheets()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, sheet);
    QFETCH(QStringList, leftOut);
    QFETCH(QStringList, rows);
    // Reads through the same entry point as a user import, so sheet choice, header search and cell
    // formatting are all exercised together.
    const Import::Rows read = Import::readFile(file, Import::Kind(kind));
    QCOMPARE(read.cause, QString());
    QCOMPARE(read.sheet, sheet);
    QCOMPARE(read.leftOut, leftOut);
    QStringList got;
    for (const Import::Row &r : read.rows)
        got << QString::number(r.line) + u'|' + r.values.join(u'|') + u'|' + r.problems.join(u';');
    QCOMPARE(got, rows);
}

// A file whose content is not what its name says is told apart from a damaged one, and the
// user told what it is and how to import it.
void TestTransfer::fileKinds_data()
{
    QTest::addColumn<QString>("source"); // a kept file, or empty for `bytes`
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cause");
    const QString saveAs = QStringLiteral("只能导入 .xlsx 或 .csv 文件。请在表格程序中另存为 .xlsx 后再导入。");
    // The .ods file is recognised by its content, under both its own name and an .xlsx name.
    QTest::newRow(".ods") << fixture("residents-libreoffice.ods") << QByteArray() << "名单.ods"
                          << QStringLiteral("文件“名单.ods”是 OpenDocument 表格 (.ods)。") + saveAs;
    QTest::newRow(".ods renamed .xlsx") << fixture("residents-libreoffice.ods") << QByteArray() << "名单.xlsx"
                                        << QStringLiteral("文件“名单.xlsx”是 OpenDocument 表格 (.ods)。") + saveAs;
    const QString xls = QStringLiteral("是旧版 Excel 工作簿 (.xls) 或设有打开密码的工作簿。只能导入 .xlsx 或 .csv 文件。"
                                       "请在表格程序中另存为 .xlsx(不设密码)后再导入。");
    QTest::newRow(".xls") << fixture("residents-libreoffice.xls") << QByteArray() << "名单.xls" << QStringLiteral("文件“名单.xls”") + xls;
    QTest::newRow(".xls renamed .xlsx") << fixture("residents-libreoffice.xls") << QByteArray() << "名单.xlsx"
                                        << QStringLiteral("文件“名单.xlsx”") + xls;
    QTest::newRow(".xlsx renamed .csv") << fixture("residents-libreoffice.xlsx") << QByteArray() << "名单.csv"
                                        << QStringLiteral("文件“名单.csv”的内容是 Excel 工作簿 (.xlsx),扩展名却是 .csv。请把文件的扩展名改为 .xlsx 后再导入。");
    QTest::newRow(".xlsx renamed .xls") << fixture("residents-libreoffice.xlsx") << QByteArray() << "名单.xls"
                                        << QStringLiteral("文件“名单.xls”的内容是 Excel 工作簿 (.xlsx),扩展名却是 .xls。请把文件的扩展名改为 .xlsx 后再导入。");
    QTest::newRow(".csv renamed .xlsx") << fixture("residents-gb18030.csv") << QByteArray() << "名单.xlsx"
                                        << QStringLiteral("文件“名单.xlsx”的内容是文本 (CSV),不是 Excel 工作簿。请把文件的扩展名改为 .csv 后再导入。");
    // The marker "cut" keeps only the first half of the kept file, giving a truncated archive.
    QTest::newRow(".xlsx cut short") << fixture("residents-libreoffice.xlsx") << QByteArray("cut") << "名单.xlsx"
                                     << QStringLiteral("Excel 文件“名单.xlsx”已损坏或不完整,无法读取,未导入任何数据。");
    // Explicit length 12, so the control bytes are written as they are and are not read as a C
    // string.
    QTest::newRow("not a workbook at all") << QString() << QByteArray("\x01\x02\x03\x04\x05 binary", 12) << "名单.xlsx"
                                           << QStringLiteral("Excel 文件“名单.xlsx”已损坏或不完整,无法读取,未导入任何数据。");
    // The marker "zip" writes a zip that holds only a text part.
    QTest::newRow("a zip of something else") << QString() << QByteArray("zip") << "名单.xlsx"
                                             << QStringLiteral("文件“名单.xlsx”是压缩文件,不是 Excel 工作簿 (.xlsx),未导入任何数据。");
    // A .txt name is refused by its extension, with the general message alone.
    QTest::newRow("a text file") << QString() << QByteArray("学号,姓名") << "名单.txt" << saveAs;
}

void TestTransfer::fileKinds()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The bytes column doubles as a marker: "zip" builds an archive here, and "cut" is handled
    // after the kept file is read.
    if (bytes == "zip") {
        QVERIFY(Spreadsheet::writeZip(path, {{QStringLiteral("readme.txt"), "x"}}));
    } else {
        QByteArray content = bytes;
        if (!source.isEmpty()) {
            QFile kept(source);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            content = kept.readAll();
            if (bytes == "cut")
                content.truncate(content.size() / 2);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Both kinds give the same cause and no rows, so the file's type is decided before any column
    // matching.
    for (const auto kind : {Import::Kind::Residents, Import::Kind::Rooms}) {
        const Import::Rows rows = Import::readFile(path, kind);
        QCOMPARE(rows.cause, cause);
        QVERIFY(rows.rows.isEmpty());
    }
}

// The CSV saved by LibreOffice in GB18030: read as such when detected or chosen; read as UTF-8
// when that is chosen, its header is not found and the user is told the encoding may be wrong.
// The other way round likewise.
void TestTransfer::csvEncodingHint()
{
    const QString gb = fixture("residents-gb18030.csv");
    // Detection and an explicit choice both end up reporting GB18030 as the encoding used.
    for (const auto encoding : {Csv::Encoding::Auto, Csv::Encoding::Gb18030}) {
        const Import::Rows rows = Import::readFile(gb, Import::Kind::Residents, encoding);
        QCOMPARE(rows.cause, QString());
        QCOMPARE(rows.encoding, Csv::Encoding::Gb18030);
        QCOMPARE(rows.rows.size(), 2);
        // The first three values are 学号, 姓名 and 性别, in field order.
        QCOMPARE(rows.rows[0].values.mid(0, 3), (QStringList{"2026010011", "欧阳娜娜", "女"}));
    }
    // Decoding a GB18030 file as UTF-8 loses the header, and the cause suggests the other encoding
    // instead of listing missing columns.
    QCOMPARE(Import::readFile(gb, Import::Kind::Residents, Csv::Encoding::Utf8).cause,
             QStringLiteral("按 UTF-8 读取时找不到“学号”列,文件可能是 GB18030 编码,请在“CSV 编码”中选择后重试"));

    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("utf8.csv"));
    QVERIFY(Spreadsheet::writeCsv(utf8, QStringLiteral("宿舍号,可住人数\r\n101,4\r\n"), Spreadsheet::Encoding::Utf8));
    QCOMPARE(Import::readFile(utf8, Import::Kind::Rooms, Csv::Encoding::Gb18030).cause,
             QStringLiteral("按 GB18030 读取时找不到“宿舍号”列,文件可能是 UTF-8 编码,请在“CSV 编码”中选择后重试"));
    // A file without the columns in either encoding is told what it lacks.
    QVERIFY(Spreadsheet::writeCsv(utf8, QStringLiteral("名字,房间\r\n甲,101\r\n"), Spreadsheet::Encoding::Utf8));
    QCOMPARE(Import::readFile(utf8, Import::Kind::Residents, Csv::Encoding::Gb18030).cause,
             QStringLiteral("文件缺少“学号”、“姓名”、“宿舍号”列,未导入任何数据。"));
}

namespace {

// Puts head, such as dimension or cols elements, before sheetData, where those elements belong in
// a worksheet.
QByteArray sheetOf(const QByteArray &head, const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + head + "<sheetData>" + rows + "</sheetData></worksheet>";
}

// A header row on sheet row 1 with the three required resident columns as inline strings.
const QByteArray kHeaderRow = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>学号</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>姓名</t></is></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>宿舍号</t></is></c></row>";

// Builds a resident row numbered r: the student number `no` as inline text, 甲, and 宿舍号 101 as a
// number cell.
QByteArray dataRow(int r, const QByteArray &no)
{
    const QByteArray n = QByteArray::number(r);
    return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + no + "</t></is></c><c r=\"B" + n
        + "\" t=\"inlineStr\"><is><t>甲</t></is></c><c r=\"C" + n + "\"><v>101</v></c></row>";
}

// Text that does not pack well: a zip of it is about as big as the text.
QByteArray scrambled(qsizetype size)
{
    QByteArray out;
    // A fixed seed makes every run produce the same text.
    quint32 x = 2463534242u;
    while (out.size() < size) {
        // Xorshift steps with shifts 13, 17 and 5. Each value picks one letter from a to z, so the
        // text barely compresses.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += char('a' + x % 26);
    }
    return out;
}

} // namespace

// Files made to exhaust the machine: refused with the limit they pass, before they cost what
// they declare; what they merely declare (a used range of the whole grid, a billion strings)
// costs nothing, and blank rows do not count as rows.
void TestTransfer::hostileFiles_data()
{
    QTest::addColumn<Parts>("parts");     // a workbook, or one part "csv" for a .csv file
    QTest::addColumn<int>("lowered");     // a limit set low for the case (ReadLimits::Which::None: none)
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QList<int>>("lines"); // the rows read when the file is not refused
    const QString refused = QStringLiteral("文件过大或格式异常,未导入任何数据(限制:%1)。");
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // Selects no lowered limit, so the case runs with the default ReadLimits.
    const int none = int(ReadLimits::Which::None);

    // 8 << 20 spaces (8388608 bytes) compress far beyond the 100-fold ratio, so the part is
    // refused before it is unpacked.
    QTest::newRow("zip bomb") << Parts{{sheet, sheetOf({}, kHeaderRow + QByteArray(8 << 20, ' ') + dataRow(2, "1"))}} << none
                              << qint64(0) << refused.arg(QStringLiteral("压缩比最多 100 倍")) << QList<int>{};
    // A header row and a last row of the grid, each with a styled empty cell in its last column.
    const QByteArray lastRow = dataRow(1048576, "1");
    QTest::newRow("the whole grid declared")
        << Parts{{sheet, sheetOf("<dimension ref=\"A1:XFD1048576\"/><cols><col min=\"1\" max=\"16384\" width=\"9\"/></cols>",
                                 kHeaderRow.chopped(6) + "<c r=\"XFD1\" s=\"1\"/></row>" + lastRow.chopped(6)
                                     + "<c r=\"XFD1048576\" s=\"1\"/></row>")}}
        << none << qint64(0) << QString() << QList<int>{1048576};
    // IW is column 257 (I = 9, so 9 × 26 + 23), one past IV, the 256-column limit.
    QTest::newRow("text beyond column IV")
        << Parts{{sheet, sheetOf({}, kHeaderRow + "<row r=\"2\"><c r=\"IW2\" t=\"inlineStr\"><is><t>x</t></is></c></row>")}} << none
        << qint64(0) << refused.arg(QStringLiteral("有内容的列最多 256 列")) << QList<int>{};
    // The declared count of two billion is ignored; only the three strings present are held.
    QTest::newRow("a billion strings declared")
        << Parts{{QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2000000000\" uniqueCount=\"2000000000\">"
                  "<si><t>学号</t></si><si><t>姓名</t></si><si><t>宿舍号</t></si></sst>"},
                 {sheet, sheetOf({}, "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>" + dataRow(2, "1"))}}
        << none << qint64(0) << QString() << QList<int>{2};
    QByteArray strings;
    // k runs from 0 to 100, making 101 strings, one more than the limit of 100 set below.
    for (int k = 0; k <= 100; ++k)
        strings += "<si><t>" + QByteArray::number(k) + "</t></si>";
    QTest::newRow("more strings than allowed")
        << Parts{{QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>"},
                 {sheet, sheetOf({}, kHeaderRow)}}
        << int(ReadLimits::Which::SharedStrings) << qint64(100) << refused.arg(QStringLiteral("共享文字最多 100 条")) << QList<int>{};
    QByteArray blank;
    // Rows 2 to 60001 are 60000 styled but empty rows. That is more than the 50000-row limit, yet
    // they pass because blank rows do not count.
    for (int r = 2; r < 60002; ++r)
        blank += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" s=\"1\"/></row>";
    QTest::newRow("many blank rows") << Parts{{sheet, sheetOf({}, kHeaderRow + blank + dataRow(60002, "1"))}} << none << qint64(0)
                                     << QString() << QList<int>{60002};
    QByteArray full;
    // Rows 2 to 50002 are 50001 filled rows, one more than allowed.
    for (int r = 2; r <= 50002; ++r)
        full += dataRow(r, QByteArray::number(r));
    QTest::newRow("more rows than allowed") << Parts{{sheet, sheetOf({}, kHeaderRow + full)}} << none << qint64(0)
                                            << refused.arg(QStringLiteral("有内容的行最多 50000 行")) << QList<int>{};
    QTest::newRow("a part beyond its size")
        << Parts{{sheet, sheetOf({}, kHeaderRow + dataRow(2, scrambled(200 << 10)))}} << int(ReadLimits::Which::PartBytes)
        << qint64(64 << 10) << refused.arg(QStringLiteral("每个部件解压后最多 64 KB")) << QList<int>{};
    // Each part holds about 40 KiB of letters, under a part limit left at its default. Together
    // they pass the total lowered to 64 KiB.
    QTest::newRow("parts beyond the total")
        << Parts{{QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" + scrambled(40 << 10) + "</t></si></sst>"},
                 {sheet, sheetOf({}, kHeaderRow + dataRow(2, scrambled(40 << 10)))}}
        << int(ReadLimits::Which::TotalBytes) << qint64(64 << 10) << refused.arg(QStringLiteral("解压后合计最多 64 KB")) << QList<int>{};
    QTest::newRow("a cell beyond its length")
        << Parts{{sheet, sheetOf({}, kHeaderRow + dataRow(2, scrambled(100 << 10)))}} << int(ReadLimits::Which::CellBytes)
        << qint64(64 << 10) << refused.arg(QStringLiteral("每个单元格的文字最多 64 KB")) << QList<int>{};
    QTest::newRow("csv cell beyond its length") << Parts{{QStringLiteral("csv"), "学号,姓名,宿舍号\r\n" + scrambled(100 << 10) + ",甲,101\r\n"}}
                                                << int(ReadLimits::Which::CellBytes) << qint64(64 << 10)
                                                << refused.arg(QStringLiteral("每个单元格的文字最多 64 KB")) << QList<int>{};
    QTest::newRow("csv beyond its size") << Parts{{QStringLiteral("csv"), "学号,姓名,宿舍号\r\n" + scrambled(64 << 10)}}
                                         << int(ReadLimits::Which::CsvBytes) << qint64(16 << 10)
                                         << refused.arg(QStringLiteral("CSV 文件最多 16 KB")) << QList<int>{};
    QTest::newRow("csv text beyond column IV")
        << Parts{{QStringLiteral("csv"), "学号,姓名,宿舍号\r\n1,甲,101" + QByteArray(300, ',') + "x\r\n"}} << none << qint64(0)
        << refused.arg(QStringLiteral("有内容的列最多 256 列")) << QList<int>{};
    QTest::newRow("csv of a million empty fields")
        << Parts{{QStringLiteral("csv"), "学号,姓名,宿舍号" + QByteArray(1 << 20, ',') + "\r\n1,甲,101\r\n"}} << none << qint64(0)
        << QString() << QList<int>{2};
    QByteArray csvRows = "学号,姓名,宿舍号\r\n";
    // 50001 data rows after the header, one more than allowed.
    for (int r = 2; r <= 50002; ++r)
        csvRows += QByteArray::number(r) + ",甲,101\r\n";
    QTest::newRow("csv with more rows than allowed") << Parts{{QStringLiteral("csv"), csvRows}} << none << qint64(0)
                                                     << refused.arg(QStringLiteral("有内容的行最多 50000 行")) << QList<int>{};
}

void TestTransfer::hostileFiles()
{
    QFETCH(Parts, parts);
    QFETCH(int, lowered);
    QFETCH(qint64, to);
    QFETCH(QString, cause);
    QFETCH(QList<int>, lines);
    QTemporaryDir dir;
    ReadLimits limits;
    // Lowers just the one limit named by the case; ReadLimits::Which::None falls to the default
    // branch and leaves all limits as they are.
    switch (ReadLimits::Which(lowered)) {
    case ReadLimits::Which::PartBytes:
        limits.partBytes = to;
        break;
    case ReadLimits::Which::TotalBytes:
        limits.totalBytes = to;
        break;
    case ReadLimits::Which::CellBytes:
        limits.cellBytes = to;
        break;
    case ReadLimits::Which::CsvBytes:
        limits.csvBytes = to;
        break;
    case ReadLimits::Which::SharedStrings:
        limits.sharedStrings = int(to);
        break;
    default:
        break;
    }
    QString path;
    // A single part named "csv" marks raw CSV bytes written to a .csv file; anything else is
    // zipped into a workbook.
    if (parts.size() == 1 && parts[0].first == u"csv") {
        path = dir.filePath(QStringLiteral("hostile.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(parts[0].second);
    } else {
        path = dir.filePath(QStringLiteral("hostile.xlsx"));
        QVERIFY(Spreadsheet::writeZip(path, parts));
    }
    // Residents with Auto encoding, so the outcome depends only on the file and the lowered limit.
    const Import::Rows rows = Import::readFile(path, Import::Kind::Residents, Csv::Encoding::Auto, limits);
    QCOMPARE(rows.cause, cause);
    QList<int> got;
    for (const Import::Row &r : rows.rows)
        got << r.line;
    QCOMPARE(got, lines);
}

SORVANE_TEST_MAIN(TestTransfer)
#include "test_transfer.moc"
