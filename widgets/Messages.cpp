/*
 * Shows each message box through the installed responder when one is set, otherwise through a
 * modal QMessageBox whose buttons, default and escape follow the requested Buttons. A box without
 * a title of its own takes the stored program title.
 */
#include "widgets/Messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace Messages {

namespace {
Responder &responder()
{
    static Responder r;
    return r;
}
} // namespace

QString &programTitle()
{
    static QString title;
    return title;
}

void setProgramTitle(const QString &title)
{
    programTitle() = title;
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

Answer show(QWidget *parent, const QString &text, const QString &title, Buttons buttons)
{
    const Box box{text, title, buttons};
    // A responder answers in place of the real box, so no modal loop runs.
    if (responder())
        return responder()(box);
    QMessageBox mb(parent);
    mb.setText(text);
    mb.setWindowTitle(title.isEmpty() ? programTitle() : title);
    mb.setIcon(QMessageBox::NoIcon);
    if (buttons == Buttons::YesNo) {
        // Y and N answer from the keyboard, as the desk's own message boxes do.
        QPushButton *yes = mb.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton *no = mb.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        mb.setDefaultButton(no);
        mb.setEscapeButton(no);
        mb.exec();
        // Escape presses the No button too, so any outcome but Yes gives No.
        return mb.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
    if (buttons == Buttons::OkCancelSafe) {
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Enter and Escape both land on Cancel, so no stray key confirms.
        mb.setDefaultButton(QMessageBox::Cancel);
        mb.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == Buttons::OkCancel) {
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        mb.setDefaultButton(QMessageBox::Ok);
        mb.setEscapeButton(QMessageBox::Cancel);
    } else {
        mb.setStandardButtons(QMessageBox::Ok);
    }
    // Any result but Ok gives Cancel, even for a box that shows only Ok.
    return mb.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

} // namespace Messages
