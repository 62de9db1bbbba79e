#include "widgets/ListRefresh.h"

#include "widgets/Failure.h"
#include "widgets/Session.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace ListRefresh {
namespace {

struct Kept {
    QPointer<QWidget> list;
    std::function<void()> readAgain;
    bool stale = false;
    bool neverRead = false; // filled on sight: read once the showing has been drawn
};

// Reads a stale list again when it is shown.
class Hub : public QObject {
public:
    std::vector<Kept> kept;
    int sessions = 0;
    bool stored = false;    // a write was stored while sessions were at work
    bool refreshing = false;
    QWidget *readHere = nullptr; // read by its own handler (ReadHere)

    void refresh()
    {
        stored = false;
        refreshing = true;
        // Lists gone with their windows are forgotten. The walk goes by index: a list's reader may
        // make a window whose list is kept in turn.
        std::erase_if(kept, [](const Kept &k) { return !k.list; });
        for (size_t i = 0; i < kept.size(); ++i) {
            if (!kept[i].list || kept[i].list == readHere)
                continue;
            if (kept[i].list->isVisible()) {
                kept[i].stale = false;
                const std::function<void()> readAgain = kept[i].readAgain;
                readAgain();
            } else {
                kept[i].stale = true;
            }
        }
        refreshing = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            for (Kept &k : kept) {
                if (k.list == watched && k.stale) {
                    k.stale = false;
                    const std::function<void()> readAgain = k.readAgain;
                    // A list filled on sight is read just after it is shown, so a window's first
                    // showing (the program's start) waits for no read.
                    if (std::exchange(k.neverRead, false))
                        QTimer::singleShot(0, k.list, readAgain);
                    else
                        readAgain();
                    break;
                }
            }
        }
        return false;
    }
};

Hub &hub()
{
    static Hub h;
    return h;
}

} // namespace

void keep(QWidget *list, std::function<void()> readAgain)
{
    list->installEventFilter(&hub());
    hub().kept.push_back({list, std::move(readAgain), false});
}

ReadHere::ReadHere(QWidget *list)
    : m_before(hub().readHere)
{
    hub().readHere = list;
}

ReadHere::~ReadHere()
{
    hub().readHere = m_before;
}

void readWhenShown(QWidget *list)
{
    for (Kept &k : hub().kept) {
        if (k.list != list)
            continue;
        if (list->isVisible()) {
            k.stale = false;
            const std::function<void()> readAgain = k.readAgain;
            readAgain();
        } else {
            k.stale = true;
            k.neverRead = true;
        }
        return;
    }
}

void sessionBegins()
{
    ++hub().sessions;
}

void sessionEnds(bool stored)
{
    Hub &h = hub();
    --h.sessions;
    h.stored = h.stored || stored;
    if (h.sessions == 0 && h.stored && !h.refreshing)
        h.refresh();
}

void dataChanged()
{
    Hub &h = hub();
    h.stored = true;
    if (h.sessions == 0 && !h.refreshing)
        h.refresh();
}

} // namespace ListRefresh

RepeatedRead::RepeatedRead(QWidget *list, const PageContext &page, Show show)
    : m_list(list)
    , m_page(page)
    , m_show(std::move(show))
{
    ListRefresh::keep(list, [this] { repeat(); });
}

void RepeatedRead::readWhenShown(Read read)
{
    m_read = std::move(read);
    ListRefresh::readWhenShown(m_list);
}

void RepeatedRead::run(Read read)
{
    m_read = std::move(read);
    Session session(m_page);
    const Result<PackedRows> rows = m_read(session.db());
    session.end();
    showRead(m_page, rows, m_show);
}

bool RepeatedRead::repeat()
{
    if (!m_read)
        return false;
    Session session(m_page);
    const Result<PackedRows> rows = m_read(session.db());
    session.end();
    if (!rows.ok())
        return false;
    m_show(rows.value);
    return true;
}
