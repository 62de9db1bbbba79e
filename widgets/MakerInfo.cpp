#include "widgets/MakerInfo.h"

#include <QDesktopServices>
#include <QIconEngine>
#include <QPainter>

#include <optional>

// The pictures are compiled into the program's library; a static library must register them
// itself before the first use.
static void registerPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(sorvane);
        return true;
    }();
    (void)registered;
}

namespace MakerInfo {

std::function<void(const QUrl &)> openWebAddress = [](const QUrl &address) { QDesktopServices::openUrl(address); };

void openWebPage()
{
    openWebAddress(QUrl(kMakerWebAddress));
}

namespace {

constexpr int kIconSizes[] = {32, 48, 64, 128, 256};

// The program icon's pictures, decoded when a picture is first asked for. An icon given its
// files decodes every size at once, and the window and the tray icon are made at start-up,
// long before anything is drawn with them (and on a desktop without a notification area the
// tray never draws at all). Whoever asks for a picture gets exactly what the icon of the five
// files gives.
class DecodedOnUseIconEngine : public QIconEngine {
public:
    QIconEngine *clone() const override { return new DecodedOnUseIconEngine(*this); }
    QString key() const override { return QStringLiteral("SorvaneDecodedOnUse"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_decoded)
            return m_decoded->availableSizes(mode, state);
        // The files are given for the normal mode and the off state, as QIcon::addFile does.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (int size : kIconSizes)
                sizes.append(QSize(size, size));
        }
        return sizes;
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is in device pixels already.
        return decoded().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon &decoded()
    {
        if (!m_decoded) {
            registerPictures();
            QIcon icon;
            for (int size : kIconSizes)
                icon.addFile(QStringLiteral(":/sorvane/icon-%1.png").arg(size), QSize(size, size));
            m_decoded = icon;
        }
        return *m_decoded;
    }

    std::optional<QIcon> m_decoded;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new DecodedOnUseIconEngine);
}

QPixmap studioPicture()
{
    registerPictures();
    return QPixmap(QStringLiteral(":/sorvane/studio.png"));
}

} // namespace MakerInfo
