#include "tests/support/TestSupport.h"

#include "app/Appearance.h"
#include "app/MainWindow.h"
#include "data/Database.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace TestSupport {

void prepareApplication(QApplication &app)
{
    applyAppearance(app);
    app.setQuitOnLastWindowClosed(false);
    // Short waits for a locked file keep the lock tests quick.
    Database::setBusyTimeoutMs(300);
}

namespace {
class PeekConnection {
public:
    explicit PeekConnection(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~PeekConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
} // namespace

Workspace::Workspace()
{
    if (!m_dir.isValid() || !QFile::copy(QStringLiteral(SORVANE_EMPTY_DB), databasePath()))
        qFatal("cannot prepare a test database");
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString Workspace::databasePath() const
{
    return m_dir.filePath(QStringLiteral("Sorvane.mdb"));
}

void Workspace::exec(const QString &sql) const
{
    PeekConnection c(databasePath());
    QSqlQuery q(c.db());
    if (!q.exec(sql))
        qFatal("test statement failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void Workspace::execAll(const QStringList &sql) const
{
    for (const QString &s : sql)
        exec(s);
}

QList<QStringList> Workspace::rows(const QString &sql) const
{
    PeekConnection c(databasePath());
    QList<QStringList> out;
    {
        QSqlQuery q(c.db());
        if (!q.exec(sql))
            qFatal("test query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row;
        }
    }
    return out;
}

QString Workspace::scalar(const QString &sql) const
{
    const QList<QStringList> r = rows(sql);
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

QString Workspace::snapshot() const
{
    QString out;
    for (const char *table : {"宿舍信息", "个人信息", "院系专业"}) {
        out += QString::fromUtf8(table) + u'\n';
        for (const QStringList &row : rows(QStringLiteral("select * from %1 order by rowid").arg(QString::fromUtf8(table))))
            out += row.join(u'\x1f') + u'\n';
    }
    return out;
}

MessageLog::MessageLog()
{
    Messages::setResponder([this](const Messages::Box &box) {
        boxes << box;
        if (box.buttons == Messages::Buttons::OkCancel && !answers.empty()) {
            const Messages::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return Messages::Answer::Ok;
    });
}

MessageLog::~MessageLog()
{
    Messages::setResponder({});
}

void typeInto(QWidget *edit, const QString &text)
{
    edit->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // QTest::keyClicks cannot type every character (emoji, line breaks), so it inserts
        // the text the way an input method commits it.
        line->insert(text);
        return;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(edit)) {
        plain->selectAll();
        QTest::keyClick(plain, Qt::Key_Delete);
        plain->insertPlainText(text);
        return;
    }
    qFatal("typeInto: %s is not an edit box", qPrintable(edit->objectName()));
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void pick(QWidget *widget, int index)
{
    auto *combo = qobject_cast<QComboBox *>(widget);
    if (!combo)
        qFatal("pick: %s is not a drop-down list", qPrintable(widget->objectName()));
    combo->setCurrentIndex(index);
}

} // namespace TestSupport
