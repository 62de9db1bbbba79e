#pragma once
// The context menus that reach the stays: on the resident list (超级列表框4) the student's
// "住宿记录...", "调换宿舍..." and "毕业迁出..."; on the room lists (超级列表框1, 超级列表框2,
// 超级列表框5) the room's "住宿记录...", after the list's own entries. Each opens its window on the
// row under the pointer.
#include "widgets/PageContext.h"

#include <QObject>
#include <QString>

class ReportListView;
class QMenu;

class StayMenus : public QObject {
    Q_OBJECT
public:
    explicit StayMenus(const PageContext &page);
    // Adds the entries to a list that has its menu already (export, print, copy).
    void equipResidentList(ReportListView *list);
    void equipRoomList(ReportListView *list);

    inline static const QString kHistory = QStringLiteral("住宿记录...");
    inline static const QString kRoomChange = QStringLiteral("调换宿舍...");
    inline static const QString kGraduation = QStringLiteral("毕业迁出...");

private:
    void residentEntries(ReportListView *list, QMenu *menu, int row);
    void roomEntries(ReportListView *list, QMenu *menu, int row);

    PageContext m_page;
};
