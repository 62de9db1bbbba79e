#pragma once
// The room information page: registering, listing, changing and deleting rooms.
//
// The room list 超级列表框2 is a copy of 宿舍信息 taken at its last rebuild; every action of
// this page that changes a room rebuilds it. Picking a row copies that room into the room form
// of 分组框5, from where it can be changed.
#include "core/Rooms.h"
#include "widgets/PageContext.h"

class RepeatedRead;

#include <QObject>
#include <memory>
#include <optional>

class Session;
namespace Ui {
class RoomsPageForm;
}

class RoomsPage : public QObject {
    Q_OBJECT
public:
    // Makes the page's controls on page, with their handlers, list menu and keys.
    RoomsPage(QWidget *page, const PageContext &context);
    ~RoomsPage() override;

private:
    // The click handlers.
    void registerRoom();
    void modifyRoom();
    void deleteRoom();
    void showAllRooms();
    // The row event: copies a list row into the room form.
    void pickRow(int row);

    // The form's values as a room; none (and the user told) when 可住人数 is not a whole number
    // from 0 to 999.
    std::optional<Sql::Room> readForm() const;
    // The all-rooms listing within a handler's session: reads every room, ends the session and
    // shows the rooms (or tells the user why it could not). After a change was stored (saved),
    // a failed listing says that the change was saved all the same.
    void listAllRooms(Session &session, bool saved = false);
    // Rewrites 超级列表框2 with the rooms read.
    void FillRoomList(const PackedRows &rooms);

    std::unique_ptr<Ui::RoomsPageForm> m_ui;
    PageContext m_page;
    std::unique_ptr<RepeatedRead> m_shown; // the room list, read again after writes
};
