#include "app/MainWindow.h"

#include "core/DateTimeText.h"
#include "data/Database.h"
#include "widgets/Messages.h"
#include "app/ListsAndKeys.h"
#include "app/MakerInfo.h"
#include "lists/SafeWrite.h"
#include "app/Tray.h"
#include "checkin/CheckInPage.h"
#include "checkin/DepartmentPickers.h"
#include "datapage/DataPage.h"
#include "departments/DepartmentsPage.h"
#include "queries/QueriesPage.h"
#include "queries/StayMenus.h"
#include "rooms/RoomsPage.h"
#include "widgets/MainWindowUi.h"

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
    : MainWindow(DatabaseFile{databasePathFor(programDirectory)}, parent)
{
}

MainWindow::MainWindow(const DatabaseFile &database, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainWindow>()) // value-initialised: the later pages' controls start null
{
    m_ui->MainWindowForm::setupUi(this);
    setWindowIcon(Tray::programIcon());
    move(50, 50); // the form's position; the layout file gives top-level windows only a size
    m_ui->标签12->setText(kMakerWebAddress);

    m_database = new Database(m_ui->分组框3);
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    m_page.emplace(PageContext{*this, *m_ui, *m_database, m_state});
    // The data management page comes after the five pages of the layout file, so they keep
    // their indexes.
    m_dataPage = new DataPage(*m_page, [this] { return m_checkIn && m_checkIn->confirmWindow() != nullptr; });
    m_ui->高级选择夹1->addTab(m_dataPage, DataPage::kCaption);
    QTabWidget *tabs = m_ui->高级选择夹1;
    m_pageArea = tabs->findChild<QStackedWidget *>();
    m_pageArea->installEventFilter(this);
    holdGroupBoxesOnTabControl(tabs->widget(0));
    // A later page is built just before it is first shown: its Show event reaches this filter
    // before the page itself.
    for (int i = 1; i < kPages; ++i)
        tabs->widget(i)->installEventFilter(this);

    m_clock = new QTimer(m_ui->页面4);
    m_clock->setObjectName(QStringLiteral("时钟1"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tick);

    m_pickers = std::make_unique<DepartmentPickers>(*m_page);
    m_checkIn = std::make_unique<CheckInPage>(*m_page);
    m_stayMenus = std::make_unique<StayMenus>(*m_page);
    equipListsAndKeys(*m_ui, 0);
    m_stayMenus->equipRoomList(m_ui->超级列表框1);

    // The created steps: visible, the database path, the title, the tray icon.
    show();
    m_state.DatabasePath = database.path;
    SafeWrite::limitToReadersOf(m_state.DatabasePath);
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

Ui::MainWindow &MainWindow::ui()
{
    for (int i = 1; i < kPages; ++i)
        buildPage(i);
    return *m_ui;
}

void MainWindow::showPage(int index)
{
    m_ui->高级选择夹1->setCurrentIndex(index);
}

void MainWindow::buildPage(int index)
{
    if (m_built[index])
        return;
    m_built[index] = true;
    QWidget *page = m_ui->高级选择夹1->widget(index);
    page->removeEventFilter(this);
    Ui::MainWindow &ui = *m_ui;
    switch (index) {
    case 1:
        ui.RoomsPageForm::setupUi(page);
        m_rooms = std::make_unique<RoomsPage>(*m_page);
        break;
    case 2:
        ui.QueriesPageForm::setupUi(page);
        m_queries = std::make_unique<QueriesPage>(*m_page);
        break;
    case 3:
        ui.DepartmentsPageForm::setupUi(page);
        m_departments = std::make_unique<DepartmentsPage>(*m_page);
        break;
    case 4:
        ui.AboutPageForm::setupUi(page);
        // The tray is made with the window, before any later page can be shown or asked for.
        m_tray->fillAboutPage(ui);
        break;
    case 5:
        m_dataPage->build();
        break;
    }
    equipListsAndKeys(ui, index);
    if (index == 1)
        m_stayMenus->equipRoomList(ui.超级列表框2);
    if (index == 2) {
        m_stayMenus->equipResidentList(ui.超级列表框4);
        m_stayMenus->equipRoomList(ui.超级列表框5);
    }
    holdGroupBoxesOnTabControl(page);
    // Controls made under a page that is being shown are shown with it.
    for (QWidget *control : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow())
            control->show();
    }
}

// The group boxes' positions are given relative to the tab control, whose tab bar takes its
// top rows. Each box keeps that offset, whatever height the tab bar has in the current style:
// whenever the page area moves, the boxes are moved back by the same amount.
void MainWindow::holdGroupBoxesOnTabControl(QWidget *page)
{
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->setProperty(kTabOffsetProperty, box->pos());
    placeGroupBoxes(page);
}

void MainWindow::placeGroupBoxes(QWidget *page)
{
    const QPoint pageOffset = m_pageArea->mapTo(m_ui->高级选择夹1, m_pageArea->contentsRect().topLeft());
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->move(box->property(kTabOffsetProperty).toPoint() - pageOffset);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    QTabWidget *tabs = m_ui->高级选择夹1;
    if (event->type() == QEvent::Show && watched->parent() == m_pageArea)
        buildPage(tabs->indexOf(static_cast<QWidget *>(watched)));
    if (watched == m_pageArea && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        for (int i = 0; i < tabs->count(); ++i)
            placeGroupBoxes(tabs->widget(i));
    }
    return QWidget::eventFilter(watched, event);
}
