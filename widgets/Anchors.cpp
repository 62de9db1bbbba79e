/*
 * Each following control keeps its designed rectangle and its four growth shares as dynamic
 * properties on itself, and the window keeps its designed size as a property of its own. follow
 * records these and creates a Follower, an event filter owned by the container, which places every
 * control again on each resize of the container. place reads only these properties, so
 * moveDesignedPosition can shift a control's base and place it again without touching its shares.
 */
#include "widgets/Anchors.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <vector>

namespace Anchors {
namespace {

// Each control following its window keeps its designed geometry and its share as properties.
const char *const kDesigned = "sorvaneDesignedSize";
const char *const kBase = "sorvaneAnchorBase";
const char *const kShare = "sorvaneAnchorShare";

// A window with no stored size gets its current size stored on first use, so growth counts from
// the size it had when a control was first placed; setDesignedSize must come before that to take
// effect.
QSize designedSizeOf(QWidget *window)
{
    const QVariant designed = window->property(kDesigned);
    if (designed.isValid())
        return designed.toSize();
    window->setProperty(kDesigned, window->size());
    return window->size();
}

void place(QWidget *control)
{
    const QRect base = control->property(kBase).toRect();
    const QList<QVariant> share = control->property(kShare).toList();
    QWidget *window = control->window();
    const QSize designed = designedSizeOf(window);
    // Clamped at 0, so a window smaller than designed adds nothing and its controls stay at their
    // designed rectangles.
    const int dx = std::max(0, window->width() - designed.width());
    const int dy = std::max(0, window->height() - designed.height());
    // Each share is multiplied by the added pixels and rounded: share 0.5 with 30 added pixels
    // gives 15; a missing share reads as 0.
    const auto part = [&share](int k, int added) { return int(std::lround(share.value(k).toDouble() * added)); };
    control->setGeometry(base.x() + part(0, dx), base.y() + part(1, dy), base.width() + part(2, dx), base.height() + part(3, dy));
}

// Lives as a child of the container and places its controls whenever it is resized.
class Follower : public QObject {
public:
    Follower(QWidget *container, std::vector<QPointer<QWidget>> controls)
        : QObject(container)
        , m_container(container)
        , m_controls(std::move(controls))
    {
        container->installEventFilter(this);
        for (QWidget *c : m_controls)
            place(c);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_container && event->type() == QEvent::Resize) {
            for (QWidget *c : m_controls) {
                if (c)
                    place(c);
            }
        }
        return false;
    }

private:
    QWidget *m_container;
    std::vector<QPointer<QWidget>> m_controls;
};

} // namespace

void setDesignedSize(QWidget *window, QSize size)
{
    window->setProperty(kDesigned, size);
}

void follow(QWidget *container, std::initializer_list<Rule> rules)
{
    std::vector<QPointer<QWidget>> controls;
    for (const Rule &r : rules) {
        r.control->setProperty(kBase, r.control->geometry());
        r.control->setProperty(kShare, QList<QVariant>{r.share.right, r.share.down, r.share.wider, r.share.taller});
        controls.emplace_back(r.control);
    }
    new Follower(container, std::move(controls));
}

QPoint designedPosition(const QWidget *control)
{
    const QVariant base = control->property(kBase);
    return base.isValid() ? base.toRect().topLeft() : control->pos();
}

void moveDesignedPosition(QWidget *control, QPoint position)
{
    const QVariant base = control->property(kBase);
    if (!base.isValid()) {
        control->move(position);
        return;
    }
    QRect moved = base.toRect();
    moved.moveTopLeft(position);
    control->setProperty(kBase, moved);
    place(control);
}

} // namespace Anchors
