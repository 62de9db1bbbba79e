// Reading spreadsheet files for the bulk import: the .xlsx reader on files written by
// libxlsxwriter and put together by hand, the CSV reader with its encodings, and the columns
// found by their header names.
#include "core/transfer/CsvReader.h"
#include "core/transfer/Import.h"
#include "core/transfer/XlsxReader.h"
#include "tests/spreadsheet_support.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

using Table = QList<QStringList>;
using Parts = QList<QPair<QString, QByteArray>>;

namespace {

// The rows without their trailing empty cells, so that tables compare by what they show.
Table trimmed(Table t)
{
    for (QStringList &row : t) {
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    return t;
}

QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

} // namespace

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
};

// What a spreadsheet program writes: shared strings, numbers (a student number kept as a
// number reads as its digits), gaps in a row and whole empty rows.
void TestTransfer::xlsxFromLibxlsxwriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("名单.xlsx"));
    const Table rows{
        {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("备注")},
        {QStringLiteral("#2023000123"), QStringLiteral("张三"), QStringLiteral("101"), QString()},
        {QStringLiteral("S-2"), QString(), QStringLiteral("#102"), QStringLiteral("逗号,引号\"")},
        {},
        {QStringLiteral("#2.5"), QStringLiteral("李四"), QStringLiteral("#1e20"), QStringLiteral("张三")},
    };
    QVERIFY(Spreadsheet::writeXlsx(path, rows));
    const Xlsx::Sheet sheet = Xlsx::readFirstSheet(path);
    QCOMPARE(sheet.cause, QString());
    const Table expected{
        {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号"), QStringLiteral("备注")},
        {QStringLiteral("2023000123"), QStringLiteral("张三"), QStringLiteral("101")},
        {QStringLiteral("S-2"), QString(), QStringLiteral("102"), QStringLiteral("逗号,引号\"")},
        {},
        {QStringLiteral("2.5"), QStringLiteral("李四"), QStringLiteral("1e+20"), QStringLiteral("张三")},
    };
    QCOMPARE(trimmed(sheet.rows), expected);
}

// Parts written by hand: inline strings, rich text with phonetic guides, cells without a
// reference, a first sheet that is not sheet1.xml, booleans and formula results.
void TestTransfer::xlsxByHand_data()
{
    QTest::addColumn<Parts>("parts");
    QTest::addColumn<Table>("expected");

    QTest::newRow("inline strings, gaps, rows numbered")
        << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"),
                                             sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>学号</t></is></c>"
                                                      "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 宿舍号 </t></is></c></row>"
                                                      "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"C3\" t=\"str\"><f>1+1</f><v>2</v></c></row>")}}
        << Table{{QStringLiteral("学号"), QString(), QStringLiteral(" 宿舍号 ")}, {}, {QStringLiteral("7"), QString(), QStringLiteral("2")}};

    QTest::newRow("shared rich text without phonetics, cells without reference")
        << Parts{
               {QStringLiteral("xl/sharedStrings.xml"),
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
                "<si><r><t>王</t></r><r><rPr><b/></rPr><t>小明</t></r><rPh sb=\"0\" eb=\"1\"><t>ワン</t></rPh></si>"
                "<si><t>女</t></si></sst>"},
               {QStringLiteral("xl/worksheets/sheet1.xml"),
                sheetXml("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"b\"><v>1</v></c></row>")}}
        << Table{{QStringLiteral("王小明"), QStringLiteral("女"), QStringLiteral("TRUE")}};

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
    QVERIFY(Spreadsheet::writeZip(path, parts));
    const Xlsx::Sheet sheet = Xlsx::readFirstSheet(path);
    QCOMPARE(sheet.cause, QString());
    QCOMPARE(trimmed(sheet.rows), expected);
}

// Files that are no workbook, or whose sheet is damaged, are refused with a cause and no rows.
void TestTransfer::xlsxDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Parts>("parts");
    QTest::newRow("not a zip") << QByteArray("学号,姓名\n1,2\n") << Parts{};
    QTest::newRow("no sheet") << QByteArray() << Parts{{QStringLiteral("readme.txt"), "x"}};
    QTest::newRow("broken xml") << QByteArray()
                                << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c><v>1</v></row>")}};
    QTest::newRow("shared string out of range")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c t=\"s\"><v>5</v></c></row>")}};
    QTest::newRow("column beyond the sheet")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row><c r=\"ZZZZZ1\"><v>5</v></c></row>")}};
    QTest::newRow("row beyond the sheet")
        << QByteArray() << Parts{{QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml("<row r=\"99999999\"><c><v>5</v></c></row>")}};
}

void TestTransfer::xlsxDamaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Parts, parts);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    if (parts.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else {
        QVERIFY(Spreadsheet::writeZip(path, parts));
    }
    const Xlsx::Sheet sheet = Xlsx::readFirstSheet(path);
    QVERIFY(!sheet.cause.isEmpty());
    QVERIFY(sheet.rows.isEmpty());
}

void TestTransfer::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Table>("expected");
    QTest::newRow("plain, CR LF") << QStringLiteral("a,b\r\n1,2\r\n") << Table{{"a", "b"}, {"1", "2"}};
    QTest::newRow("LF, no final line end") << QStringLiteral("a,b\n1,2") << Table{{"a", "b"}, {"1", "2"}};
    QTest::newRow("CR only") << QStringLiteral("a\r1\r") << Table{{"a"}, {"1"}};
    QTest::newRow("quoted comma, quote and line break")
        << QStringLiteral("\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n") << Table{{"x,y", "say \"hi\"", "two\r\nlines"}};
    QTest::newRow("empty fields and empty line") << QStringLiteral(",a,\r\n\r\nb\r\n") << Table{{"", "a", ""}, {""}, {"b"}};
    QTest::newRow("quoted empty field") << QStringLiteral("\"\",x") << Table{{"", "x"}};
    QTest::newRow("quote inside an unquoted field") << QStringLiteral("a\"b,c") << Table{{"a\"b", "c"}};
    QTest::newRow("text after a closing quote") << QStringLiteral("\"ab\"cd,\"e\"f\"g\"") << Table{{"abcd", "ef\"g\""}};
    QTest::newRow("a doubled quote first in a quoted field") << QStringLiteral("\"\"\"a\",b") << Table{{"\"a", "b"}};
    QTest::newRow("a quote after an empty quoted field") << QStringLiteral("\"\"x\"y\"") << Table{{"x\"y\""}};
    QTest::newRow("quote left open at the end") << QStringLiteral("a,\"b\r\nc") << Table{{"a", "b\r\nc"}};
    QTest::newRow("blank last line without a line end") << QStringLiteral("a\r\n,") << Table{{"a"}, {"", ""}};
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
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("readsBack");
    using S = Spreadsheet::Encoding;
    using C = Csv::Encoding;
    QTest::newRow("UTF-8 detected") << int(S::Utf8) << int(C::Auto) << int(C::Utf8) << true;
    QTest::newRow("UTF-8 with BOM detected") << int(S::Utf8Bom) << int(C::Auto) << int(C::Utf8) << true;
    QTest::newRow("GB18030 detected") << int(S::Gb18030) << int(C::Auto) << int(C::Gb18030) << true;
    QTest::newRow("GB18030 chosen") << int(S::Gb18030) << int(C::Gb18030) << int(C::Gb18030) << true;
    QTest::newRow("BOM file read as UTF-8 when chosen") << int(S::Utf8Bom) << int(C::Utf8) << int(C::Utf8) << true;
    QTest::newRow("GB18030 file forced to UTF-8") << int(S::Gb18030) << int(C::Utf8) << int(C::Utf8) << false;
    QTest::newRow("UTF-8 file forced to GB18030") << int(S::Utf8) << int(C::Gb18030) << int(C::Gb18030) << false;
}

void TestTransfer::csvEncodings()
{
    QFETCH(int, written);
    QFETCH(int, wanted);
    QFETCH(int, used);
    QFETCH(bool, readsBack);
    const QString text = QStringLiteral("学号,姓名,宿舍号\r\n20230001,欧阳娜娜,东3-101\r\n");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.csv"));
    QVERIFY(Spreadsheet::writeCsv(path, text, Spreadsheet::Encoding(written)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const Csv::Decoded d = Csv::decode(f.readAll(), Csv::Encoding(wanted));
    QCOMPARE(d.cause, QString());
    QCOMPARE(int(d.used), used);
    QCOMPARE(d.text == text, readsBack);
    QVERIFY(!d.text.startsWith(QChar(0xFEFF)));
}

// Columns by header name in any order, extras ignored, 电话 for 联系方式, blank rows left out;
// a missing required column refused with its name.
void TestTransfer::columns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<Table>("values");
    QTest::addColumn<QList<int>>("lines");
    const int residents = int(Import::Kind::Residents);
    const int rooms = int(Import::Kind::Rooms);

    QTest::newRow("residents in another order, extras, 电话, blank lines")
        << residents
        << Table{{}, {"宿舍号", "备注", " 姓名 ", "学号", "电话", "性别"}, {"101", "x", "张三 ", " 1", "866", "男"}, {"", " "}, {"102", "", "李四", "2"}}
        << QString()
        << Table{{"1", "张三", "男", "", "", "", "866", "101"}, {"2", "李四", "", "", "", "", "", "102"}}
        << QList<int>{3, 5};
    QTest::newRow("residents: 联系方式 and the first of two 学号 columns")
        << residents << Table{{"学号", "姓名", "宿舍号", "联系方式", "学号", "院系", "专业", "班级"}, {"1", "甲", "101", "139", "9", "经管", "会计", "2006级1班"}}
        << QString() << Table{{"1", "甲", "", "经管", "会计", "2006级1班", "139", "101"}} << QList<int>{2};
    QTest::newRow("residents without 宿舍号")
        << residents << Table{{"学号", "姓名", "性别"}, {"1", "甲", "男"}} << QStringLiteral("文件缺少“宿舍号”列,未导入任何数据。") << Table{} << QList<int>{};
    QTest::newRow("residents without 学号 and 姓名")
        << residents << Table{{"名字", "宿舍号"}} << QStringLiteral("文件缺少“学号”、“姓名”列,未导入任何数据。") << Table{} << QList<int>{};
    QTest::newRow("empty file") << residents << Table{} << QStringLiteral("文件缺少“学号”、“姓名”、“宿舍号”列,未导入任何数据。") << Table{} << QList<int>{};
    QTest::newRow("rooms")
        << rooms << Table{{"宿舍设施", "可住人数", "宿舍号", "楼层"}, {"桌椅4套", "4", "101", "1"}}
        << QString() << Table{{"101", "4", "", "", "", "桌椅4套"}} << QList<int>{2};
    QTest::newRow("rooms without 可住人数")
        << rooms << Table{{"宿舍号", "入住性别"}} << QStringLiteral("文件缺少“可住人数”列,未导入任何数据。") << Table{} << QList<int>{};
}

void TestTransfer::columns()
{
    QFETCH(int, kind);
    QFETCH(Table, table);
    QFETCH(QString, cause);
    QFETCH(Table, values);
    QFETCH(QList<int>, lines);
    const Import::Rows rows = Import::fromTable(table, Import::Kind(kind));
    QCOMPARE(rows.cause, cause);
    Table gotValues;
    QList<int> gotLines;
    for (const Import::Row &r : rows.rows) {
        gotValues << r.values;
        gotLines << r.line;
    }
    QCOMPARE(gotValues, values);
    QCOMPARE(gotLines, lines);
}

SORVANE_TEST_MAIN(TestTransfer)
#include "test_transfer.moc"
