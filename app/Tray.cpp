#include "app/Tray.h"

#include "app/MainWindow.h"
#include "app/MakerInfo.h"
#include "widgets/DatabaseInUse.h"
#include "widgets/MainWindowUi.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCursor>
#include <QDesktopServices>
#include <QIconEngine>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTabWidget>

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

namespace {

const QString kMenuTitle = QStringLiteral("托盘菜单");
const QString kTrayTip = QStringLiteral("Keldrin工作室系列软件");

const QString kIntroduction = QStringLiteral(
    "Keldrin工作室是一支专注于校园管理软件的小型开发团队,多年来为学校的后勤和教务部门"
    "编写实用、易学的办公软件。通用Sorvane系统是工作室系列软件中的一款,用于学生宿舍的"
    "日常管理:登记和修改房间信息,办理学生入住与迁出,查询空房、满房、住宿学生和宿舍成员,"
    "统计人数,维护院系与专业分类。全部数据保存在程序目录下的数据库文件Sorvane.mdb中,"
    "备份时复制该文件即可。");

QString contactText()
{
    return QStringLiteral("联系我们:\n工作室主页: %1\n"
                          "使用中如遇到问题或有改进建议,欢迎到工作室主页留言,我们会尽快答复。"
                          "程序的更新也在主页上发布。")
        .arg(kMakerWebAddress);
}

// The tray platform's pointer actions as the tray event's action codes.
int actionCodeFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return Tray::kToggleWindow;
    case QSystemTrayIcon::Context:
        return Tray::kPopUpMenu;
    default:
        return Tray::kIgnored;
    }
}

} // namespace

std::function<void(const QUrl &)> Tray::openWebAddress = [](const QUrl &address) {
    QDesktopServices::openUrl(address);
};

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

QIcon Tray::programIcon()
{
    return QIcon(new DecodedOnUseIconEngine);
}

QPixmap Tray::studioPicture()
{
    registerPictures();
    return QPixmap(QStringLiteral(":/sorvane/studio.png"));
}

Tray::Tray(MainWindow &window)
    : m_window(window)
{
    buildMenu();

    // The icon is made and shown whether or not a notification area is there yet: at log-in the
    // desktop's tray often starts a few seconds after the program, and a shown icon is put into
    // a tray as soon as one appears.
    m_icon = new QSystemTrayIcon(m_window.windowIcon(), this);
    m_icon->setToolTip(kTrayTip);
    // The menu is popped up by the tray event itself, never handed to the platform.
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { handleTrayEvent(actionCodeFor(reason)); });
    m_icon->show();
}

int Tray::runProgram(MainWindow *window)
{
    QPointer<MainWindow> shown(window);
    // Closing the window ends the program too.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    const int code = QCoreApplication::exec();
    // Every loop has ended, a message box's own among them: nothing runs on the window any more.
    delete shown;
    return code;
}

Tray::~Tray()
{
    delete m_menu;
}

void Tray::buildMenu()
{
    // The window's one menu, never shown as a menu bar: only popped up from the tray icon.
    m_menu = new QMenu(kMenuTitle, &m_window);
    m_menu->setObjectName(kMenuTitle);
    m_menu->setWindowTitle(kMenuTitle);
    connect(m_menu->addAction(QStringLiteral("关于我们")), &QAction::triggered, this, &Tray::ShowAboutPage);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("检查更新")), &QAction::triggered, this, &Tray::OpenMakerWebPage);
    // Ends every event loop, a message box's or another window's own included (each gives its
    // "cancel" answer); the window is deleted once they have all returned (runProgram), never
    // under a box that is still showing.
    connect(m_menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, [] { QCoreApplication::exit(0); });
}

void Tray::fillAboutPage(Ui::MainWindow &ui)
{
    // The picture is decoded when the about page is first shown, not at start-up.
    ui.图片框1->setAlignment(Qt::AlignCenter);
    auto showPicture = [label = ui.图片框1] {
        if (label->pixmap().isNull())
            label->setPixmap(studioPicture());
    };
    // The database in use is read again each time the page is shown: a Sorvane.conf may have
    // been put in place or mended meanwhile.
    auto showDatabase = [this, label = ui.标签_关于数据库位置] {
        label->setText(databaseInUseText(m_window.state().DatabasePath));
    };
    showDatabase();
    if (ui.高级选择夹1->currentIndex() == 4)
        showPicture();
    connect(ui.高级选择夹1, &QTabWidget::currentChanged, this, [showPicture, showDatabase](int page) {
        if (page == 4) {
            showPicture();
            showDatabase();
        }
    });
    ui.标签20->setText(kIntroduction);
    ui.标签21->setText(contactText());
    ui.标签20->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui.标签21->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The home page button looks and feels like a link.
    QPushButton *link = ui.超级按钮1;
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    connect(link, &QPushButton::clicked, this, &Tray::OpenMakerWebPage);
}

void Tray::handleTrayEvent(int actionCode)
{
    if (actionCode == kToggleWindow)
        m_window.setVisible(!m_window.isVisible());
    if (actionCode == kPopUpMenu)
        m_menu->popup(QCursor::pos());
}

void Tray::ShowAboutPage()
{
    m_window.show();
    if (m_window.isMinimized())
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.raise();
    m_window.activateWindow();
    m_window.showPage(4);
}

void Tray::OpenMakerWebPage()
{
    openWebAddress(QUrl(kMakerWebAddress));
}
