#pragma once
// The room information page: registering, listing, changing and deleting rooms.
//
// The room list 超级列表框2 is a copy of 宿舍信息 taken at its last rebuild; every action of
// this page that changes a room rebuilds it. Picking a row copies that room into the room form
// of 分组框5, from where it can be changed.
#include <QObject>

class MainWindow;
struct RoomTable;

class RoomsPage : public QObject {
    Q_OBJECT
public:
    explicit RoomsPage(MainWindow &window);

    // The all-rooms listing (the 所有房间列表 button): reads every room and shows it in
    // 超级列表框2. Opens the database and closes it again, also when the caller had it open.
    void listAllRooms();
    // Rewrites 超级列表框2 with the rooms gathered in a RoomTable (every entry after the default one).
    void FillRoomList(const RoomTable &rooms);

private:
    // The click handlers; each runs guarded.
    void registerRoom();
    void modifyRoom();
    void deleteRoom();
    void showAllRooms();
    // The row event: copies a list row into the room form.
    void pickRow(int row);

    // The form's values in the default entry of a fresh RoomTable.
    RoomTable readForm() const;

    MainWindow &m_window;
};
