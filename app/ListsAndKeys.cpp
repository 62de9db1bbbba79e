#include "app/ListsAndKeys.h"

#include "lists/ListActions.h"
#include "widgets/MainWindowUi.h"

namespace {
// Enter (either key) in the box presses the button, as a click would.
void enterPresses(QLineEdit *box, QPushButton *button)
{
    QObject::connect(box, &QLineEdit::returnPressed, button, [button] {
        if (button->isEnabled())
            button->click();
    });
}
} // namespace

void equipListsAndKeys(Ui::MainWindow &ui, int page)
{
    switch (page) {
    case 0:
        ListActions::attach(ui.超级列表框1);
        // The search boxes run their search; the check-in form's last field submits the form.
        enterPresses(ui.编辑框_房号查询, ui.按钮_查询特定房号);
        enterPresses(ui.编辑框_登记迁出_学号查询, ui.按钮5);
        enterPresses(ui.编辑框_入住房号, ui.按钮_登记入住);
        break;
    case 1:
        ListActions::attach(ui.超级列表框2);
        break;
    case 2:
        ListActions::attach(ui.超级列表框4);
        ListActions::attach(ui.超级列表框5);
        for (QLineEdit *box : {ui.编辑框_个人信息查询_按姓名, ui.编辑框_个人信息查询_按学号, ui.编辑框_个人信息查询_按宿舍号})
            enterPresses(box, ui.按钮_个人信息查询);
        for (QLineEdit *box : {ui.编辑框_宿舍信息查询_按宿舍号, ui.编辑框_宿舍信息查询_按空缺人数, ui.编辑框_宿舍信息查询_按网线端口})
            enterPresses(box, ui.按钮_宿舍信息查询);
        break;
    case 3:
        ListActions::attach(ui.列表框1, QStringLiteral("院系分类"));
        ListActions::attach(ui.列表框2, QStringLiteral("专业分类"));
        break;
    }
}
