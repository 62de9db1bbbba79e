/*
 * Sends each file request to the installed responder when one is set; otherwise opens Qt's modal
 * dialog, save or open by the request's purpose.
 */
#include "widgets/FileDialogs.h"

#include <QFileDialog>

namespace FileDialogs {

namespace {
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

QString choose(QWidget *parent, const Request &request)
{
    if (responder())
        return responder()(request);
    // Only Save picks the save dialog; every other purpose opens a file.
    if (request.purpose == Purpose::Save)
        return QFileDialog::getSaveFileName(parent, request.title, request.suggested, request.filter);
    return QFileDialog::getOpenFileName(parent, request.title, request.suggested, request.filter);
}

} // namespace FileDialogs
