#pragma once
// The one place the program asks the user for a file to open or a name to save under. Tests
// install a responder instead of the real dialog, so they see what was asked and give the answer
// without a modal loop.
#include <QString>
#include <functional>

class QWidget;

namespace FileDialogs {

enum class Purpose { Open, Save };

struct Request {
    Purpose purpose = Purpose::Open;
    QString title;
    QString suggested; // the folder to start in, or the suggested file (Save)
    QString filter;    // e.g. "表格文件 (*.xlsx *.csv)"
};

// The chosen file's path, or the empty text when the user cancelled.
QString choose(QWidget *parent, const Request &request);

using Responder = std::function<QString(const Request &)>;
// Replaces the real dialog (tests); an empty responder restores it.
void setResponder(Responder responder);

} // namespace FileDialogs
