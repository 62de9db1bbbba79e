#pragma once
// 分组框3 "登记迁出": look a resident up by part of the student number, then check out the
// resident whose number is exactly the typed one.
#include "widgets/PageContext.h"

#include <QObject>

class CheckOut : public QObject {
    Q_OBJECT
public:
    explicit CheckOut(const PageContext &page);

private:
    void lookUp();   // 按钮5
    void checkOut(); // 按钮_确认迁出

    PageContext m_page;
};
