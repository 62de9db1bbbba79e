#pragma once
// 分组框3 "登记迁出": look a resident up by part of the student number, then check out the
// resident whose number is exactly the typed one.
#include "widgets/PageContext.h"

#include <QObject>
#include <optional>

namespace Ui {
class CheckInPageForm;
}

class CheckOut : public QObject {
    Q_OBJECT
public:
    // On the check-in page's controls.
    CheckOut(Ui::CheckInPageForm &ui, const PageContext &page);

private:
    void lookUp();   // 按钮5
    void checkOut(); // 按钮_确认迁出
    // The number in the search box; nothing (and the desk asked for one) when it is empty or blank.
    std::optional<QString> typedNumber();

    Ui::CheckInPageForm &m_ui;
    PageContext m_page;
};
