#pragma once
// The information queries page: the resident search and count (upper group box) and the room
// search by number, network port or vacancy, with each room's members, and the room count
// (lower group box).
#include "core/Counts.h"
#include "core/Residents.h"
#include "core/Rooms.h"
#include "widgets/PageContext.h"

class RepeatedRead;

#include <QObject>
#include <memory>

namespace Ui {
class QueriesPageForm;
}

class QueriesPage : public QObject {
    Q_OBJECT
public:
    // Makes the page's controls on page, with their handlers, list menus and keys.
    QueriesPage(QWidget *page, const PageContext &context);
    ~QueriesPage() override;

private:
    void searchResidents();
    void searchRooms();
    // 按钮_统计 and 按钮_统计1: the count of residents or rooms in a box titled 统计结果.
    void count(Counts::Of what);
    // Rewrite 超级列表框4 with the residents found, and 超级列表框5 with the rooms found and
    // their members.
    void FillStudentQueryList(const PackedRows &residents);
    void FillRoomQueryList(const PackedRows &rooms);

    std::unique_ptr<Ui::QueriesPageForm> m_ui;
    PageContext m_page;
    // The last searches, read again after writes.
    std::unique_ptr<RepeatedRead> m_residentsShown, m_roomsShown;
};
