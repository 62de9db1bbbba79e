#pragma once
// The check-in management page (入住管理, the first page): the check-in form, the room
// availability list and the check-out.
#include "widgets/PageContext.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ConfirmWindow;
class AvailabilityList;
class CheckOut;
class DepartmentPickers;
namespace Ui {
class CheckInPageForm;
}

class CheckInPage : public QObject {
    Q_OBJECT
public:
    // Makes the page's controls on page, with their handlers, list menu and keys.
    CheckInPage(QWidget *page, const PageContext &context);
    ~CheckInPage() override;

    // The confirmation window now open, or null.
    ConfirmWindow *confirmWindow() const;

private:
    // 按钮_登记入住: copies the form into the pending record and opens (or refreshes) 确认窗口.
    void submit();
    void clearStudent(const QString &studentNo);

    std::unique_ptr<Ui::CheckInPageForm> m_ui;
    PageContext m_page;
    QPointer<ConfirmWindow> m_confirm;
    std::unique_ptr<AvailabilityList> m_availability;
    std::unique_ptr<CheckOut> m_checkOut;
    std::unique_ptr<DepartmentPickers> m_pickers;
};
