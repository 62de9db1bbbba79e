#pragma once
// The check-in management page: the check-in form, the room availability list and the check-out.
#include <QObject>
#include <QPointer>
#include <memory>

class MainWindow;
class ConfirmWindow;
class AvailabilityList;
class CheckOut;

class CheckInPage : public QObject {
    Q_OBJECT
public:
    explicit CheckInPage(MainWindow &window);
    ~CheckInPage() override;

    // The confirmation window now open, or null.
    ConfirmWindow *confirmWindow() const;

private:
    // 按钮_登记入住: copies the form into the pending record and opens (or refreshes) 确认窗口.
    void submit();

    MainWindow &m_window;
    QPointer<ConfirmWindow> m_confirm;
    std::unique_ptr<AvailabilityList> m_availability;
    std::unique_ptr<CheckOut> m_checkOut;
};
