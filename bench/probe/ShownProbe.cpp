// A Qt generic plugin that notes the moment a program's first window has been shown.
//
// Loaded into any Qt program through QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS, so the program
// itself is run unchanged. When the first top-level window is exposed, the plugin waits for
// that expose to be handled (the window painted and put on screen) and then writes
// "shown <seconds> <nanoseconds> <seconds> <nanoseconds>", the monotonic clock and the process's
// processor time, to the file descriptor named by SORVANE_BENCH_PROBE_FD. The benchmark compares
// that moment with the moment it started the process.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QPointer>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class ShownProbe : public QObject {
public:
    ShownProbe()
    {
        bool ok = false;
        m_fd = qEnvironmentVariableIntValue("SORVANE_BENCH_PROBE_FD", &ok);
        if (!ok)
            m_fd = -1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isTopLevel() && window->type() == Qt::Window && window->isExposed()) {
                m_seen = true;
                // The expose is handled (painted, flushed) before this queued call runs.
                QMetaObject::invokeMethod(this, [this] { report(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The processor time the process has used so far (every thread, user and system): on a
        // machine busy with other work it is steadier than the elapsed time.
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        char line[96];
        const int n = std::snprintf(line, sizeof line, "shown %lld %ld %lld %ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec,
                                    static_cast<long long>(used.tv_sec), used.tv_nsec);
        if (m_fd >= 0 && n > 0)
            (void)!write(m_fd, line, size_t(n));
        QCoreApplication::instance()->removeEventFilter(this);
    }

    int m_fd = -1;
    bool m_seen = false;
};

} // namespace

class ShownProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("sorvanebenchprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto *probe = new ShownProbe;
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "ShownProbe.moc"
