/*
 * Gets a list heading from the user, either through a modal dialog built on each call or through
 * an installed responder that answers instead, and stores the row-numbering choice in the user
 * settings. rememberedRowNumbers reads back what ask last stored, so the next proposal starts from
 * it.
 */
#include "lists/HeadingDialog.h"

#include "widgets/UserSettings.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace HeadingDialog {

namespace {

const QString kRowNumbersKey = QStringLiteral("lists/rowNumbers");

// A function-local static built on first use; it starts empty, and an empty responder selects the
// real dialog.
Responder &responder()
{
    static Responder r;
    return r;
}

} // namespace

void setResponder(Responder r)
{
    responder() = std::move(r);
}

bool rememberedRowNumbers()
{
    // False until a choice has been stored.
    return userSettings().value(kRowNumbersKey, false).toBool();
}

std::optional<ListHeading> ask(QWidget *parent, const QString &dialogTitle, const ListHeading &proposed, qsizetype rows)
{
    std::optional<ListHeading> chosen;
    if (responder()) {
        chosen = responder()(dialogTitle, proposed, rows);
    } else {
        QDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("窗口_输出设置"));
        dialog.setWindowTitle(dialogTitle);
        auto *title = new QLineEdit(proposed.title, &dialog);
        title->setObjectName(QStringLiteral("编辑框_输出标题"));
        title->setMinimumWidth(360);
        // Selected so that typing replaces the proposal outright.
        title->selectAll();
        auto *numbers = new QCheckBox(QStringLiteral("加序号"), &dialog);
        numbers->setObjectName(QStringLiteral("复选框_输出序号"));
        numbers->setChecked(proposed.rowNumbers);
        auto *count = new QLabel(QStringLiteral("共 %1 条").arg(rows), &dialog);
        count->setObjectName(QStringLiteral("标签_输出条数"));
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("标题:"), title);
        form->addRow(QString(), numbers);
        form->addRow(QString(), count);
        auto *buttons = new QDialogButtonBox(&dialog);
        QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("按钮_输出确定"));
        // The default button, so Enter in the title field accepts.
        ok->setDefault(true);
        QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("按钮_输出取消"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto *column = new QVBoxLayout(&dialog);
        column->addLayout(form);
        column->addWidget(buttons);
        // The line edit and check box are children of the dialog on the stack, so they are read
        // here, before it is destroyed at the end of the block.
        if (dialog.exec() == QDialog::Accepted)
            chosen = ListHeading{title->text().trimmed(), numbers->isChecked()};
    }
    // Any choice is remembered, a responder's as well; a cancel leaves the stored setting
    // unchanged.
    if (chosen) {
        QSettings settings = userSettings();
        settings.setValue(kRowNumbersKey, chosen->rowNumbers);
    }
    return chosen;
}

} // namespace HeadingDialog
