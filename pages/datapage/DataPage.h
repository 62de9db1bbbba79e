#pragma once
// The data management page (数据管理), the sixth page of the main window: the occupancy overview,
// the check of the room counts, the bulk import of residents and rooms, and the backups.
//
// The page works on the main window's connection, opening it for each action and closing it
// again before the action returns, as every other page does.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/DataOverview.h"
#include "pages/datapage/ImportPreview.h"
#include "widgets/PageContext.h"

namespace Backup {
struct Copy;
}
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ReportListView;

class DataPage : public QWidget {
    Q_OBJECT
public:
    inline static const QString kCaption = QStringLiteral("    数据管理    ");

    // checkInOpen tells whether a check-in waits in its confirmation window (a restore would
    // pull the data from under it).
    DataPage(const PageContext &page, std::function<bool()> checkInOpen, QWidget *parent = nullptr);

    // Makes the page's controls; the window calls it once, when the page is first needed.
    void build();
    // Reads the overview anew (刷新, and each time the page is shown).
    void refreshOverview();
    // The automatic backup of the day, run once at start-up; a failure is told once.
    void backupForTheDay();

    // The import preview now open, or null.
    ImportPreview *preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showServerMode();
    void checkCounts();
    void showCheck(const DataOverview::CountCheck &check); // a check that was read
    void correctCounts();
    void importFile(Import::Kind kind);
    void storeImport();
    void backUp();
    void restore();
    // 设置...: the school's name, which printouts and workbooks put before a list's title.
    void editSettings();
    // The message for a backup or restore that stopped; target is the file asked for.
    QString failureText(const Backup::Copy &copy, const QString &target) const;

    PageContext m_page;
    std::function<bool()> m_checkInOpen;
    QPointer<ImportPreview> m_preview;

    ReportListView *m_overview = nullptr;
    ReportListView *m_departments = nullptr;
    QProgressBar *m_bars[3] = {};
    QLabel *m_residents = nullptr;
    ReportListView *m_check = nullptr;
    QPushButton *m_correct = nullptr;
    QLabel *m_checkResult = nullptr;
    QComboBox *m_encoding = nullptr;
    QPushButton *m_backup = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_backupNote = nullptr;
    QLabel *m_databaseInUse = nullptr;
};
