#include "app/MainWindow.h"
#include "widgets/Anchors.h"

#include "app/StayTools.h"
#include "app/Tray.h"
#include "core/DateTimeText.h"
#include "data/Database.h"
#include "lists/SafeWrite.h"
#include "pages/about/AboutPage.h"
#include "pages/checkin/CheckInPage.h"
#include "pages/datapage/DataPage.h"
#include "pages/departments/DepartmentsPage.h"
#include "pages/queries/QueriesPage.h"
#include "pages/rooms/RoomsPage.h"
#include "widgets/MakerInfo.h"
#include "widgets/ReportListView.h"
#include "widgets/Messages.h"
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
    : MainWindow(DatabaseFile{databasePathFor(programDirectory)}, parent)
{
}

MainWindow::MainWindow(const DatabaseFile &database, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainWindowForm>())
{
    m_ui->setupUi(this);
    setWindowIcon(MakerInfo::programIcon());
    move(50, 50); // the form's position; the layout file gives top-level windows only a size
    // The window opens at its designed size and may be made larger or maximised: the pages' lists
    // take the room. It is never made smaller than designed.
    Anchors::setDesignedSize(this, size());
    setMinimumSize(size());
    Anchors::follow(this, {{m_ui->高级选择夹1, Anchors::kGrow},
                           {m_ui->标签11, Anchors::kStayBelow},
                           {m_ui->标签12, Anchors::kStayBelow},
                           {m_ui->标签_时间, Anchors::kStayBelow}});
    m_ui->标签12->setText(kMakerWebAddress);

    m_database = new Database(this); // the check-in page puts it into its group box
    m_database->setObjectName(QStringLiteral("外部数据库1"));
    connect(m_database, &Database::connectionProblem, this, [this](const QString &text) { Messages::show(this, text); });

    m_context.emplace(PageContext{*this, *m_database, m_state});
    // The data management page comes after the five pages of the layout file, so they keep
    // their indexes.
    m_dataPage = new DataPage(*m_context, [this] { return m_checkIn && m_checkIn->confirmWindow() != nullptr; });
    m_ui->高级选择夹1->addTab(m_dataPage, DataPage::kCaption);

    // Each page makes its own controls, with their handlers, list menus and keys.
    const auto controller = [this](std::unique_ptr<QObject> made) { m_controllers.push_back(std::move(made)); };
    m_pages = {
        {0, [this, controller](QWidget *page) {
             auto checkIn = std::make_unique<CheckInPage>(page, *m_context);
             m_checkIn = checkIn.get();
             controller(std::move(checkIn));
         }},
        {1, [this, controller](QWidget *page) { controller(std::make_unique<RoomsPage>(page, *m_context)); }},
        {kQueriesTab, [this, controller](QWidget *page) { controller(std::make_unique<QueriesPage>(page, *m_context)); }},
        {3, [this, controller](QWidget *page) { controller(std::make_unique<DepartmentsPage>(page, *m_context)); }},
        {kAboutTab, [this, controller](QWidget *page) { controller(std::make_unique<AboutPage>(page, *m_context)); }},
        {5, [this](QWidget *) { m_dataPage->build(); }},
    };

    QTabWidget *tabs = m_ui->高级选择夹1;
    m_pageArea = tabs->findChild<QStackedWidget *>();
    m_pageArea->installEventFilter(this);
    buildPage(0);
    // A later page is built just before it is first shown: its Show event reaches this filter
    // before the page itself.
    for (const Page &page : m_pages) {
        if (!page.built)
            tabs->widget(page.tab)->installEventFilter(this);
    }

    // The stay windows in sight, in the tab bar's free corner; the picked student is the row
    // selected in the resident list of the 信息查询 page (none before that page is built).
    new StayTools(this, tabs, m_state, [tabs] {
        const auto *list = tabs->widget(kQueriesTab)->findChild<ReportListView *>(QStringLiteral("超级列表框4"));
        const int row = list ? list->selectedRow() : -1;
        return row >= 0 ? list->cell(row, 1) : QString();
    }, [this] { showPage(kQueriesTab); });

    m_clock = new QTimer(m_ui->页面4);
    m_clock->setObjectName(QStringLiteral("时钟1"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tick);

    // The created steps: the database path (before the window is visible: the lists shown on
    // sight read from it), visible, the title, the tray icon.
    m_state.DatabasePath = database.path;
    show();
    SafeWrite::limitToReadersOf(m_state.DatabasePath);
    setWindowTitle(kTitle);
    Messages::setProgramTitle(kTitle);
    m_clock->start();
    m_tray = std::make_unique<Tray>(*this, [this] { showPage(kAboutTab); });
}

// The pages never leave the connection open between actions; the connection object goes with
// the check-in page's group box.
MainWindow::~MainWindow() = default;

void MainWindow::tick()
{
    m_ui->标签_时间->setText(dateTimeText(QDateTime::currentDateTime()));
}

void MainWindow::buildEveryPage()
{
    for (const Page &page : m_pages)
        buildPage(page.tab);
}

void MainWindow::showPage(int index)
{
    m_ui->高级选择夹1->setCurrentIndex(index);
}

void MainWindow::buildPage(int tab)
{
    for (Page &entry : m_pages) {
        if (entry.tab != tab || entry.built)
            continue;
        entry.built = true;
        QWidget *page = m_ui->高级选择夹1->widget(tab);
        page->removeEventFilter(this);
        entry.build(page);
        holdGroupBoxesOnTabControl(page);
        // Controls made under a page that is being shown are shown with it.
        for (QWidget *control : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!control->isWindow())
                control->show();
        }
    }
}

// The group boxes' positions are given relative to the tab control, whose tab bar takes its
// top rows. Each box keeps that offset, whatever height the tab bar has in the current style:
// whenever the page area moves, the boxes are moved back by the same amount.
void MainWindow::holdGroupBoxesOnTabControl(QWidget *page)
{
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->setProperty(kTabOffsetProperty, Anchors::designedPosition(box));
    placeGroupBoxes(page);
}

void MainWindow::placeGroupBoxes(QWidget *page)
{
    const QPoint pageOffset = m_pageArea->mapTo(m_ui->高级选择夹1, m_pageArea->contentsRect().topLeft());
    for (QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
        Anchors::moveDesignedPosition(box, box->property(kTabOffsetProperty).toPoint() - pageOffset);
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
