#pragma once
// Building a window's controls in code: each is made with its parent and given its object name,
// by which the tests (and anyone scripting the program) find it.
#include <QString>
#include <utility>

class QWidget;

// A new W(args..., parent) named name (UTF-8).
template <typename W, typename... Args>
W *named(QWidget *parent, const char *name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf8(name));
    return w;
}
