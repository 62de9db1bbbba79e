#include "widgets/WindowPlace.h"

#include "widgets/UserSettings.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace WindowPlace {
namespace {

// The room the window manager's frame and title bar take around a window, at most.
constexpr QSize kFrame(16, 48);

QString keyOf(const QWidget *window)
{
    return QStringLiteral("windowSize/") + window->objectName();
}

// Keeps the window's size when it is closed or hidden.
class SizeKeeper : public QObject {
public:
    explicit SizeKeeper(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
            const auto *window = static_cast<QWidget *>(watched);
            if (!window->objectName().isEmpty() && !window->isMaximized())
                userSettings().setValue(keyOf(window), window->size());
        }
        return false;
    }
};

} // namespace

void open(QWidget *window, QWidget *over, QSize standard)
{
    if (!over)
        over = QApplication::activeWindow();
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    QSize size = standard;
    if (!window->objectName().isEmpty()) {
        const QSize kept = userSettings().value(keyOf(window)).toSize();
        if (kept.isValid())
            size = kept;
    }
    const QSize room = free.size() - kFrame;
    size = size.boundedTo(room).expandedTo(window->minimumSize().boundedTo(room));
    window->resize(size);
    QRect placed(QPoint(), size);
    placed.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : free.center());
    // Kept within the free area with its frame, its title bar never above it.
    placed.moveLeft(qBound(free.left(), placed.left(), free.left() + free.width() - size.width() - kFrame.width()));
    placed.moveTop(qBound(free.top(), placed.top(), free.top() + free.height() - size.height() - kFrame.height()));
    window->move(placed.topLeft());
    new SizeKeeper(window);
}

} // namespace WindowPlace
