#pragma once
// The one place the program shows a message box. Tests install a responder instead of the real
// box, so they see the text, title and buttons of every box and answer questions without a
// modal loop.
#include <QString>
#include <functional>

class QWidget;

namespace Messages {

// OkCancelSafe: 确定 and 取消 with 取消 the default (Enter and Escape both answer 取消), for a
// question whose 确定 cannot be taken back by the desk (a graduation, a restore).
enum class Buttons { Ok, OkCancel, YesNo, OkCancelSafe };
enum class Answer { Ok, Cancel, Yes, No };

struct Box {
    QString text;
    QString title; // empty: the program's title (see setProgramTitle)
    Buttons buttons = Buttons::Ok;
};

// Shows a box and gives the button pressed.
Answer show(QWidget *parent, const QString &text, const QString &title = QString(), Buttons buttons = Buttons::Ok);
inline Answer ask(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, text, title, Buttons::OkCancel);
}

// A question whose 确定 cannot be taken back: 取消 is the default.
inline bool askSafely(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, text, title, Buttons::OkCancelSafe) == Answer::Ok;
}

// A question with 是 and 否, 否 the default (Enter and Escape both answer 否); no title.
inline bool askYesNo(QWidget *parent, const QString &text)
{
    return show(parent, text, QString(), Buttons::YesNo) == Answer::Yes;
}

// The title a box without one of its own carries on the screen: the program's title in full, so
// a box is never taken for another program's.
void setProgramTitle(const QString &title);

using Responder = std::function<Answer(const Box &)>;
// Replaces the real box (tests); an empty responder restores it.
void setResponder(Responder responder);

} // namespace Messages
