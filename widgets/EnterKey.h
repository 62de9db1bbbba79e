#pragma once
// Enter in an edit box presses the button it belongs to: a search box runs its search, the last
// field of a form submits the form.
#include <QLineEdit>
#include <QPushButton>

// Enter (either key) in the box presses the button, as a click would, while the button is enabled.
inline void enterPresses(QLineEdit *box, QPushButton *button)
{
    QObject::connect(box, &QLineEdit::returnPressed, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}
