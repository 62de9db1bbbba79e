#pragma once
#include <QComboBox>

// A pick-only drop-down list that announces, just before its list drops down (by mouse or by
// keyboard), that it is about to do so, so its items can be reloaded first.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToDropDown();
};
