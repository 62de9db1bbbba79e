#pragma once
// The information queries page: the resident search and count (upper group box) and the room
// search by number, network port or vacancy, with each room's members, and the room count
// (lower group box).
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class MainWindow;
struct RoomTable;

class QueriesPage : public QObject {
    Q_OBJECT
public:
    explicit QueriesPage(MainWindow &window);

    // Fills the resident list from the shared record set, then closes the database.
    void FillStudentQueryList();
    // Fills the room list, with each room's members, from the shared record set, then closes
    // the database. numberKey: the text the rooms were searched for by number, if they were;
    // every member then lives in a room whose number contains it, so only those residents are
    // read for the member column.
    void FillRoomQueryList(const QString &numberKey = QString());

private:
    void searchResidents();
    void countResidents();
    void searchRooms();
    void searchRoomsByVacancy(qint32 vacancy);
    void countRooms();
    // Fills the room list from gathered rooms; the member column comes from one read of the
    // residents' room numbers and names.
    void showRooms(const RoomTable &rooms, const QString &numberKey = QString());
    QStringList memberTexts(const RoomTable &rooms, const QString &numberKey);

    MainWindow &m_window;
};
