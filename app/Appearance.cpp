#include "app/Appearance.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Fusion draws a group box's frame from a picture among Qt's own resources, loaded as a pixmap
// from its file name. Qt's image reader first offers such a file to every image-format plugin it
// can find, so the first group box on the screen would load the GIF, ICO and JPEG plugins (and
// the JPEG library) during start-up, for a PNG that Qt decodes itself. This style draws the same
// frame from the same picture, read as a PNG without asking the plugins; everything else is
// Fusion's. (The tests compare every group box with plain Fusion, pixel for pixel.)
class FrameStyle : public QProxyStyle {
public:
    explicit FrameStyle(QStyle *base)
        : QProxyStyle(base)
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element != PE_FrameGroupBox || frame().isNull()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Below the title line, unless the box has neither title nor check box.
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        const bool bare = box && !box->isCheckable() && box->title().isEmpty();
        const int top = (bare ? 0 : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height())) + kTopMargin;
        qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), frame());
    }

private:
    static constexpr int kTopMargin = 3;

    // Read on first use and kept with the style, which the application deletes while it still
    // stands (a pixmap must not outlive it).
    const QPixmap &frame() const
    {
        if (!m_frameRead) {
            m_frameRead = true;
            QFile file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
            if (file.open(QIODevice::ReadOnly)) {
                QImageReader reader(&file, "png");
                reader.setAutoDetectImageFormat(false); // a PNG, read as one: no plugin is asked
                m_frame = QPixmap::fromImage(reader.read());
            }
        }
        return m_frame;
    }

    mutable QPixmap m_frame;
    mutable bool m_frameRead = false;
};

} // namespace

void applyAppearance(QApplication &app)
{
    app.setStyle(new FrameStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
#ifdef Q_OS_WIN
    // The system's own Chinese fonts: Microsoft YaHei, and SimSun on the oldest systems.
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
#else
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
#endif
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    app.setFont(font);
}
