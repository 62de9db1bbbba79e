// Opening each later page of the main window for the first time: the window is built with its
// first page only, and a later page gets its controls, handlers, list menus and keys when it is
// first shown. Each run opens the page on a window of its own, made outside the clock; the floor
// makes the same layout file with Qt alone under the second page of a plain tab control of the
// same size and brings that page to the front.
#include "app/MainWindow.h"
#include "bench/Actions.h"
#include "ui_AboutPage.h"
#include "ui_DepartmentsPage.h"
#include "ui_QueriesPage.h"
#include "ui_RoomsPage.h"

#include <QGroupBox>
#include <QTabWidget>

#include <filesystem>
#include <memory>

namespace Bench {

namespace {

// What an opened page shows first: the captions of its group boxes, in order.
Rows captionsOf(const QWidget *page)
{
    Rows rows;
    if (page) {
        for (const QGroupBox *box : page->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly))
            rows.push_back({Floor::Text(reinterpret_cast<const char16_t *>(box->title().utf16()), size_t(box->title().size()))});
    }
    return rows;
}

template <typename Form>
Action opening(const Context &c, const char *name, int index)
{
    const QString folder = QString::fromStdString(std::filesystem::path(c.db).parent_path().string());
    const QTabWidget *tabs = c.window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
    const QSize tabsSize = tabs->size();
    const QString caption = tabs->tabText(index);
    // The last run's window stays until the next run makes its own, so that what it shows can
    // be read.
    auto window = std::make_shared<std::unique_ptr<MainWindow>>();
    auto plain = std::make_shared<std::unique_ptr<QTabWidget>>();
    return {.name = std::string("首次打开 ") + name,
            .prepare =
                [window, folder](int) {
                    window->reset();
                    *window = std::make_unique<MainWindow>(folder);
                },
            .act = [window, index](int) { (*window)->showPage(index); },
            .observe =
                [window, index] {
                    return *window ? captionsOf((*window)->findChild<QTabWidget *>(QStringLiteral("高级选择夹1"))->widget(index))
                                   : Rows{};
                },
            // A plain tab control of the same size, on its first page; the run makes the page
            // from the layout file and brings it to the front.
            .floorPrepare =
                [plain, tabsSize, caption](int) {
                    *plain = std::make_unique<QTabWidget>();
                    (*plain)->resize(tabsSize);
                    (*plain)->addTab(new QWidget, QStringLiteral("    入住管理    "));
                    (*plain)->addTab(new QWidget, caption);
                    (*plain)->show();
                    settle();
                },
            .floor =
                [plain](int) {
                    Form form;
                    form.setupUi((*plain)->widget(1));
                    (*plain)->setCurrentIndex(1);
                    settle();
                    return Floor::Table::of(captionsOf((*plain)->widget(1)));
                },
            .floorAfter = [plain](int) { plain->reset(); }};
}

} // namespace

std::vector<Action> pageOpenings(const Context &c)
{
    return {opening<Ui::RoomsPageForm>(c, "房间信息", 1), opening<Ui::QueriesPageForm>(c, "信息查询", 2),
            opening<Ui::DepartmentsPageForm>(c, "院系设置", 3), opening<Ui::AboutPageForm>(c, "关于我们", 4)};
}

} // namespace Bench
