#include "app/MainWindow.h"

#include "core/DateTimeText.h"
#include "data/Database.h"
#include "widgets/Messages.h"
#include "app/ListsAndKeys.h"
#include "app/MakerInfo.h"
#include "app/Tray.h"
#include "checkin/CheckInPage.h"
#include "checkin/DepartmentPickers.h"
#include "datapage/DataPage.h"
#include "departments/DepartmentsPage.h"
#include "queries/QueriesPage.h"
#include "queries/StayMenus.h"
#include "rooms/RoomsPage.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTimer>

namespace {
const char *const kTabOffsetProperty = "sorvaneTabOffset";
}

QString MainWindow::databasePathFor(const QString &programDirectory)
{
    QString dir = QDir::fromNativeSeparators(programDirectory);
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir + QStringLiteral("/Sorvane.mdb");
}

MainWindow::MainWindow(const QString &programDirectory, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    m_ui->setupUi(this);
    setWindowIcon(Tray::programIcon());
    move(50, 50); // the form's position; the layout file gives top-level windows only a size
    m_ui->标签12->setText(kMakerWebAddress);

    m_database = new Database(m_ui->分组框3);
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    const PageContext page{*this, *m_ui, *m_database, m_state};
    // The data management page comes after the five pages of the layout file, so they keep
    // their indexes.
    m_dataPage = new DataPage(page, [this] { return m_checkIn && m_checkIn->confirmWindow() != nullptr; });
    m_ui->高级选择夹1->addTab(m_dataPage, DataPage::kCaption);
    placeGroupBoxesOnTabControl();

    m_clock = new QTimer(m_ui->页面4);
    m_clock->setObjectName(QStringLiteral("时钟1"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tick);

    m_pickers = std::make_unique<DepartmentPickers>(page);
    m_checkIn = std::make_unique<CheckInPage>(page);
    m_rooms = std::make_unique<RoomsPage>(page);
    m_queries = std::make_unique<QueriesPage>(page);
    m_departments = std::make_unique<DepartmentsPage>(page);
    equipListsAndKeys(*m_ui);
    m_stayMenus = std::make_unique<StayMenus>(page); // adds to the menus the lists now have

    // The created steps: visible, the database path, the title, the tray icon.
    show();
    m_state.DatabasePath = databasePathFor(programDirectory);
    setWindowTitle(kTitle);
    m_clock->start();
    m_tray = std::make_unique<Tray>(*this);
}

// The pages never leave the connection open between actions; the connection object goes with
// its group box.
MainWindow::~MainWindow() = default;

void MainWindow::tick()
{
    m_ui->标签_时间->setText(dateTimeText(QDateTime::currentDateTime()));
}

// The group boxes' positions are given relative to the tab control, whose tab bar takes its
// top rows. Each box keeps that offset, whatever height the tab bar has in the current style:
// whenever the page area moves, the boxes are moved back by the same amount.
void MainWindow::placeGroupBoxesOnTabControl()
{
    QTabWidget *tabs = m_ui->高级选择夹1;
    for (int i = 0; i < tabs->count(); ++i) {
        for (QGroupBox *box : tabs->widget(i)->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
            box->setProperty(kTabOffsetProperty, box->pos());
    }
    tabs->findChild<QStackedWidget *>()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    QTabWidget *tabs = m_ui->高级选择夹1;
    auto *stack = tabs->findChild<QStackedWidget *>();
    if (watched == stack && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QPoint pageOffset = stack->mapTo(tabs, stack->contentsRect().topLeft());
        for (int i = 0; i < tabs->count(); ++i) {
            for (QGroupBox *box : tabs->widget(i)->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
                box->move(box->property(kTabOffsetProperty).toPoint() - pageOffset);
        }
    }
    return QWidget::eventFilter(watched, event);
}
