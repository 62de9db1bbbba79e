#pragma once
// The about page (关于我们): the maker's picture, introduction and home page link, the version,
// and the database in use.
#include "widgets/PageContext.h"

#include <QObject>
#include <memory>

namespace Ui {
class AboutPageForm;
}

class AboutPage : public QObject {
    Q_OBJECT
public:
    // Makes the page's controls on page and fills them.
    AboutPage(QWidget *page, const PageContext &context);
    ~AboutPage() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each time the page is shown: the picture (decoded the first time) and the database in use,
    // read again, as a Sorvane.conf may have been put in place or mended meanwhile.
    void shown();

    std::unique_ptr<Ui::AboutPageForm> m_ui;
    QWidget *m_page;
    PageContext m_context;
};
