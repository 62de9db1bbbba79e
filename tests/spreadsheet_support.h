#pragma once
// Spreadsheet files for the import tests: .xlsx written by libxlsxwriter (as a spreadsheet
// program writes them; see tests/xlsxwriter/) or put together part by part, and .csv in a given
// encoding.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringDecoder>
#ifdef Q_OS_WIN
#include <windows.h> // the text converter of the Windows build
#endif
#include <QStringEncoder>
#include <QStringList>
#include <minizip/zip.h>

namespace Spreadsheet {

// One sheet written by libxlsxwriter; a cell of the form "#123" is written as the number 123, an
// empty text is no cell.
inline bool writeXlsx(const QString &path, const QList<QStringList> &rows)
{
    QByteArray input;
    for (const QStringList &row : rows)
        input += row.join(u'\t').toUtf8() + '\n';
    QProcess maker;
    maker.start(QStringLiteral(SORVANE_MAKE_XLSX), {path});
    if (!maker.waitForStarted(10000))
        return false;
    maker.write(input);
    maker.closeWriteChannel();
    return maker.waitForFinished(30000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

// An archive of the given parts (name, content), compressed as spreadsheet programs do.
inline bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, content] : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK
            && zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

enum class Encoding { Utf8, Utf8Bom, Gb18030 };

inline bool writeCsv(const QString &path, const QString &text, Encoding encoding)
{
    QByteArray bytes;
    if (encoding == Encoding::Gb18030) {
        QStringEncoder gb("GB18030");
        if (gb.isValid()) {
            bytes = gb.encode(text);
        } else {
#ifdef Q_OS_WIN
            // Qt without ICU (the Windows build) has no GB18030: Windows' own GBK converter makes
            // the same bytes for the texts the tests write.
            const int n = WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t *>(text.utf16()), int(text.size()), nullptr, 0, nullptr, nullptr);
            bytes.resize(n);
            WideCharToMultiByte(936, 0, reinterpret_cast<const wchar_t *>(text.utf16()), int(text.size()), bytes.data(), n, nullptr, nullptr);
#else
            return false;
#endif
        }
    } else {
        bytes = (encoding == Encoding::Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Rows as CSV text: fields joined by commas, each quoted when it needs to be, lines ended by CR LF.
inline QString csvText(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (QString f : row) {
            if (f.contains(u',') || f.contains(u'"') || f.contains(u'\n'))
                f = u'"' + f.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            fields << f;
        }
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace Spreadsheet
