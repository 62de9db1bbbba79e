/*
 * Shows the rows read for an import before any are stored, with a line number column, one column
 * per read field and a problems column. The constructor lays out the window and fills the list
 * through recheck. recheck runs Import::check against the stored data and runs again each time the
 * override box is toggled. importPressed asks about left-out columns and about departments or
 * majors missing from the list, then accepts the dialog and emits importRequested.
 */
#include "pages/datapage/ImportPreview.h"

#include "lists/ListActions.h"
#include "widgets/Anchors.h"
#include "widgets/Messages.h"
#include "widgets/Named.h"
#include "widgets/ReportListView.h"
#include "widgets/WindowPlace.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// Only rows, fields and leftOut are moved out of rows; sheet and encoding are still read below for
// the source label.
ImportPreview::ImportPreview(Import::Kind kind, Import::Rows rows, Import::Existing stored, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_rows(std::move(rows.rows))
    , m_fields(std::move(rows.fields))
    , m_leftOut(std::move(rows.leftOut))
    , m_stored(std::move(stored))
{
    setObjectName(QStringLiteral("窗口_导入预览"));
    setWindowTitle(kind == Import::Kind::Residents ? QStringLiteral("导入学生 - 预览") : QStringLiteral("导入房间 - 预览"));
    // Designed at 780×470 and never smaller; a larger window gives its room to the list.
    resize(780, 470);
    setMinimumSize(780, 470);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    Anchors::setDesignedSize(this, size());

    m_summary = named<QLabel>(this, "标签_预览统计");
    m_summary->setGeometry(12, 8, 420, 18);
    // An empty sheet name marks a CSV source, so the label shows the encoding used instead of a
    // sheet.
    m_source = named<QLabel>(this, "标签_预览来源",
                             rows.sheet.isEmpty() ? QStringLiteral("CSV 编码: %1").arg(Csv::encodingName(rows.encoding))
                                                  : QStringLiteral("读取工作表: %1").arg(rows.sheet));
    m_source->setGeometry(440, 8, 328, 18);
    m_source->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_leftOutNote = named<QLabel>(this, "标签_未导入列");
    m_leftOutNote->setGeometry(12, 28, 756, 18);
    m_leftOutNote->setStyleSheet(QStringLiteral("color: #b00000"));
    // The red note stays empty when every column will be imported; the tooltip carries the full
    // text if the label is too narrow for it.
    if (!m_leftOut.isEmpty()) {
        m_leftOutNote->setText(leftOutText());
        m_leftOutNote->setToolTip(m_leftOutNote->text());
    }

    m_list = named<ReportListView>(this, "超级列表框_导入预览");
    m_list->setGeometry(12, 50, 756, 364);
    // Each entry of m_fields indexes fieldsOf(kind), so it must lie within that list; 宿舍设施 and
    // 入住日期 get 110 pixels, every other field 66.
    std::vector<ReportListView::Column> columns{{QStringLiteral("行号"), 44, 1}};
    const QStringList fields = Import::fieldsOf(kind);
    for (int f : m_fields)
        columns.push_back({fields[f], fields[f] == QStringLiteral("宿舍设施") || fields[f] == QStringLiteral("入住日期") ? 110 : 66, 0});
    columns.push_back({QStringLiteral("问题"), 260, 0});
    m_list->setColumns(std::move(columns));
    ListActions::attach(m_list);

    m_allow = named<QCheckBox>(this, "选择框_允许超员", QStringLiteral("允许超员/性别不符"));
    m_allow->setGeometry(12, 428, 200, 24);
    // Rooms have no check that a permission could lift.
    m_allow->setVisible(kind == Import::Kind::Residents);

    m_import = named<QPushButton>(this, "按钮_导入无误行", QStringLiteral("导入"));
    m_import->setGeometry(580, 426, 88, 28);
    m_cancel = named<QPushButton>(this, "按钮_取消导入", QStringLiteral("取消"));
    m_cancel->setGeometry(680, 426, 88, 28);

    Anchors::follow(this, {{m_source, Anchors::kStayRight},
                           {m_leftOutNote, Anchors::kGrowWide},
                           {m_list, Anchors::kGrow},
                           {m_allow, Anchors::kStayBelow},
                           {m_import, {1, 1, 0, 0}},
                           {m_cancel, {1, 1, 0, 0}}});
    WindowPlace::open(this, parent ? parent->window() : nullptr, size());

    // The permission changes which rows pass, so the whole check and the list are redone on each
    // toggle.
    connect(m_allow, &QCheckBox::toggled, this, [this] { recheck(); });
    connect(m_import, &QPushButton::clicked, this, [this] { importPressed(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    recheck();
}

void ImportPreview::recheck()
{
    // m_checked is kept because importPressed derives the unlisted departments from this latest
    // result.
    m_checked = Import::check(m_kind, m_rows, m_stored, m_allow->isChecked());
    std::vector<QStringList> rows;
    std::vector<bool> marked;
    rows.reserve(size_t(m_checked.size()));
    marked.reserve(size_t(m_checked.size()));
    int importable = 0;
    int withProblems = 0;
    int unlisted = 0;
    for (const Import::Checked &c : m_checked) {
        QStringList cells{QString::number(c.row.line)};
        for (int f : m_fields)
            cells << c.row.values[f];
        // Problems come before notes in one cell: problems {A} and notes {B} give "A;B".
        cells << (c.problems + c.notes).join(QStringLiteral(";"));
        rows.push_back(std::move(cells));
        // Only rows with problems are marked; a row with notes alone stays unmarked.
        marked.push_back(!c.problems.isEmpty());
        importable += c.importable ? 1 : 0;
        withProblems += c.problems.isEmpty() ? 0 : 1;
        // If check returns 10 rows, 2 with problems, 8 importable and 3 of those with notes, the
        // summary reads 共 10 行,有问题 2 行,将导入 8 行。其中 3 行的院系或专业未设置。
        unlisted += c.importable && !c.notes.isEmpty() ? 1 : 0;
    }
    m_list->setRows(std::move(rows), std::move(marked));
    QString summary = QStringLiteral("共 %1 行,有问题 %2 行,将导入 %3 行。").arg(m_checked.size()).arg(withProblems).arg(importable);
    if (unlisted > 0)
        summary += QStringLiteral("其中 %1 行的院系或专业未设置。").arg(unlisted);
    m_summary->setText(summary);
    // With nothing importable the button stays disabled, so importPressed cannot run.
    m_import->setEnabled(importable > 0);
}

QString ImportPreview::leftOutText() const
{
    return QStringLiteral("以下列不会导入: %1").arg(m_leftOut.join(QStringLiteral("、")));
}

// The button is enabled only while some row can be stored.
void ImportPreview::importPressed()
{
    // Anything but Ok on the left-out question returns with the dialog still open.
    if (!m_leftOut.isEmpty()
        && Messages::ask(this, leftOutText() + QStringLiteral("。\n确定导入吗?"), windowTitle()) != Messages::Answer::Ok)
        return;
    // Cleared on each press so that answering 否 leaves nothing to be added.
    m_addToList.clear();
    const QList<Import::Unlisted> unlisted = Import::unlisted(m_checked);
    if (!unlisted.isEmpty()) {
        QStringList lines;
        for (const Import::Unlisted &u : unlisted) {
            QString line = u.department + (u.departmentMissing ? QStringLiteral("(院系未设置)") : QString());
            if (!u.majors.isEmpty())
                line += QStringLiteral(":") + u.majors.join(QStringLiteral("、"));
            lines << line;
        }
        const QString question = QStringLiteral("以下院系或专业不在院系列表中:\n%1\n\n导入时把它们加入院系列表吗?选“否”只导入学生。")
                                     .arg(lines.join(u'\n'));
        // Choosing 否 still imports the residents, only without adding the missing entries to the
        // department list.
        if (Messages::show(this, question, windowTitle(), Messages::Buttons::YesNo) == Messages::Answer::Yes)
            m_addToList = unlisted;
    }
    // The dialog is accepted and hidden before importRequested is emitted.
    accept();
    emit importRequested();
}

// Returns the box's current state, the same value that the most recent check ran with.
bool ImportPreview::overrideAllowed() const
{
    return m_allow->isChecked();
}
