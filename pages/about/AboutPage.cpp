#include "pages/about/AboutPage.h"

#include "widgets/DatabaseInUse.h"
#include "widgets/MakerInfo.h"
#include "ui_AboutPage.h"

#include <QEvent>

namespace {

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

} // namespace

AboutPage::AboutPage(QWidget *page, const PageContext &context)
    : m_ui(std::make_unique<Ui::AboutPageForm>())
    , m_page(page)
    , m_context(context)
{
    m_ui->setupUi(page);
    // The picture is decoded when the page is first shown, not when it is made.
    m_ui->图片框1->setAlignment(Qt::AlignCenter);
    m_ui->标签20->setText(kIntroduction);
    m_ui->标签21->setText(contactText());
    m_ui->标签20->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->标签21->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The home page button looks and feels like a link.
    QPushButton *link = m_ui->超级按钮1;
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    link->setPalette(palette);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    connect(link, &QPushButton::clicked, this, [] { MakerInfo::openWebPage(); });

    m_ui->标签_关于数据库位置->setText(databaseInUseText(m_context.state.DatabasePath));
    // Made while it is being shown (its first showing builds it), or made early and shown later.
    if (page->isVisible())
        shown();
    page->installEventFilter(this);
}

AboutPage::~AboutPage() = default;

bool AboutPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Show)
        shown();
    return QObject::eventFilter(watched, event);
}

void AboutPage::shown()
{
    if (m_ui->图片框1->pixmap().isNull())
        m_ui->图片框1->setPixmap(MakerInfo::studioPicture());
    m_ui->标签_关于数据库位置->setText(databaseInUseText(m_context.state.DatabasePath));
}
