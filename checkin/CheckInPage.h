#pragma once
// The check-in management page: the check-in form, the room availability list and the check-out.
#include "widgets/PageContext.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ConfirmWindow;
class AvailabilityList;
class CheckOut;

class CheckInPage : public QObject {
    Q_OBJECT
public:
    explicit CheckInPage(const PageContext &page);
    ~CheckInPage() override;

    // The confirmation window now open, or null.
    ConfirmWindow *confirmWindow() const;

private:
    // 按钮_登记入住: copies the form into the pending record and opens (or refreshes) 确认窗口.
    void submit();

    PageContext m_page;
    QPointer<ConfirmWindow> m_confirm;
    std::unique_ptr<AvailabilityList> m_availability;
    std::unique_ptr<CheckOut> m_checkOut;
};
