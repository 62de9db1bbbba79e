/*
 * Tells the user what the windows that move students need to say: a notice, once per window, that
 * the server keeps no stay history, the message for a failed move, and the yes/no questions that
 * let a move go into a full room or a room of the other gender.
 */
#include "widgets/StayNotices.h"

#include "core/StayHistory.h"
#include "widgets/Failure.h"
#include "widgets/Messages.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcHistory, "sorvane.history")

namespace StayNotices {

namespace {
const char *const kToldProperty = "sorvaneHistoryNotKeptTold";
}

void historyNotKept(QWidget *widget)
{
    qCWarning(lcHistory, "the server database has no table 住宿记录; no stay history is kept "
                         "(database/upgrade-postgresql-history.sql adds it)");
    QWidget *window = widget->window();
    // The flag is a dynamic property on the top-level window, so each window tells the user only
    // once, while the log line above is written on every call.
    if (window->property(kToldProperty).toBool())
        return;
    window->setProperty(kToldProperty, true);
    Messages::show(window, StayHistory::kNotKeptMessage);
}

QString failureText(const Outcome &failure, const QString &databasePath, const QString &failedText)
{
    return writeFailureMessage(failure, databasePath, failedText, failedText);
}

std::optional<StayMoves::Result> runAsking(QWidget *parent, const Attempt &attempt)
{
    RoomRules::Consent consent;
    // Each question is asked at most once, so this ends after three tries.
    for (;;) {
        // Example: a full room of the other gender stops the first try at RoomFull and the second
        // at OtherGender, and the third runs with both consents. A reason already consented to is
        // returned as it is.
        const StayMoves::Result result = attempt(consent);
        const RoomRules::Room &room = result.room;
        if (result.reason == StayMoves::Reason::RoomFull && !consent.full) {
            if (!Messages::askYesNo(parent, QStringLiteral("该宿舍已住满(已住%1人,可住%2人),仍要入住吗?").arg(room.occupancy).arg(room.capacity)))
                return std::nullopt;
            consent.full = true;
        } else if (result.reason == StayMoves::Reason::OtherGender && !consent.otherGender) {
            if (!Messages::askYesNo(parent, QStringLiteral("该宿舍为%1生宿舍,仍要入住吗?").arg(room.gender)))
                return std::nullopt;
            consent.otherGender = true;
        } else {
            return result;
        }
    }
}

} // namespace StayNotices
