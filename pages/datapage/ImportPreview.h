#pragma once
// 窗口_导入预览: every row of an import file with its problems, before anything is stored, under
// the fields the file has columns for; where the rows were read (the sheet, or the encoding of a
// .csv) and which columns will not be imported. Rows with problems are drawn in the warning
// colour; "允许超员/性别不符" lets rows into full rooms or rooms of the other gender through;
// "导入" hands the rows to store to the page, after asking when columns are left out, and whether
// departments and majors the department list lacks ("院系未设置", "专业未设置") are to be added to
// it; "取消" stores nothing.
#include "core/transfer/Import.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class ReportListView;

class ImportPreview : public QDialog {
    Q_OBJECT
public:
    ImportPreview(Import::Kind kind, Import::Rows rows, Import::Existing stored, QWidget *parent);

    Import::Kind kind() const { return m_kind; }
    // The rows as now checked, with the tick box as it stands.
    const QList<Import::Checked> &checked() const { return m_checked; }
    // Whether the user let full rooms and rooms of the other gender take the rows.
    bool overrideAllowed() const;
    // What the user chose to add to the department list with the import (nothing when asked not to).
    const QList<Import::Unlisted> &addToDepartmentList() const { return m_addToList; }

signals:
    // 导入 was pressed with at least one row to store.
    void importRequested();

private:
    void recheck();
    void importPressed();
    QString leftOutText() const;

    Import::Kind m_kind;
    QList<Import::Row> m_rows;
    QList<int> m_fields;     // the fields shown
    QStringList m_leftOut;   // the columns not imported
    Import::Existing m_stored;
    QList<Import::Checked> m_checked;
    QList<Import::Unlisted> m_addToList;
    ReportListView *m_list;
    QLabel *m_summary;
    QLabel *m_source;
    QLabel *m_leftOutNote;
    QCheckBox *m_allow;
    QPushButton *m_import;
    QPushButton *m_cancel;
};
