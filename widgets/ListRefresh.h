#pragma once
// The lists on screen show what the database holds. A list is kept with the function that reads
// its rows again (its last search, shown without any message). When a handler's work has stored
// a write (its Session saw a write transaction committed), every kept list on screen is read
// again as soon as the last Session has ended, and every kept list that is not on screen is read
// again when it is next shown. A list's reader does nothing before the list's first search.
#include "data/Outcome.h"
#include "data/PackedRows.h"
#include "widgets/PageContext.h"

#include <QPointer>
#include <functional>

class Database;
class QWidget;

namespace ListRefresh {

// Keeps list current with readAgain, for as long as list lives.
void keep(QWidget *list, std::function<void()> readAgain);

// Called by Session: a handler's time on a connection begins, and ends (stored: a write was
// committed meanwhile).
void sessionBegins();
void sessionEnds(bool stored);

// While it lives, list is read by the handler itself after its write (a list the handler rebuilds
// with the same session): the refresh after that write passes it by.
class ReadHere {
public:
    explicit ReadHere(QWidget *list);
    ~ReadHere();
    ReadHere(const ReadHere &) = delete;
    ReadHere &operator=(const ReadHere &) = delete;

private:
    QWidget *m_before;
};

// Reads list when it is next shown (now, when it is on screen). A list that has not been shown yet
// is read just after its first showing, so the showing itself waits for no read.
void readWhenShown(QWidget *list);

// Reads the kept lists again now, as after a stored write (for a write made outside a Session,
// such as one through a connection of its own).
void dataChanged();

} // namespace ListRefresh

// One list's last search, run again after writes. run() reads as the user asked, with the
// page's messages; the same read is then kept, and repeated quietly after every stored write: a
// repeat that fails leaves the rows shown and is tried again when the list is next shown.
class RepeatedRead {
public:
    using Read = std::function<Result<PackedRows>(Database &)>;
    using Show = std::function<void(const PackedRows &)>;
    RepeatedRead(QWidget *list, const PageContext &page, Show show);
    // Reads now, shows the rows (or reports the failure), and keeps the read.
    void run(Read read);
    // Keeps a read without running it (the rows were shown by the caller).
    void remember(Read read) { m_read = std::move(read); }
    // Keeps a read to be run quietly when the list is first shown (a list filled on sight).
    void readWhenShown(Read read);
    // Runs the kept read again without any message; false when there is none or it failed.
    bool repeat();

private:
    QPointer<QWidget> m_list;
    PageContext m_page;
    Show m_show;
    Read m_read;
};
