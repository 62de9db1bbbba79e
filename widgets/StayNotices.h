#pragma once
// What the windows say about moving students: a server that keeps no history (once per window,
// and written to the log), and the questions of the check-in rules before a move.
#include "core/StayMoves.h"

#include <functional>
#include <optional>

class QWidget;

namespace StayNotices {

// Tells the user, once for the window of widget, that the server keeps no stay history and which
// script adds it; writes it to the log each time.
void historyNotKept(QWidget *widget);

// The message of a move that failed in the database: the cause the user can act on (the busy
// or read-only file, the file of the wrong form...), or failedText.
QString failureText(const Outcome &failure, const QString &databasePath,
                    const QString &failedText = QStringLiteral("操作失败,数据未作任何修改。"));

// One try of a move with what the desk has agreed to so far.
using Attempt = std::function<StayMoves::Result(RoomRules::Consent)>;

// Runs a move as the check-in does: when it stops at a full room or a room kept for the other
// gender, the desk is asked (the transaction of that try has ended, so no lock is held while a
// person reads) and the move is tried again with the answer, inside a new transaction that
// checks the room again. nullopt: the desk said no.
std::optional<StayMoves::Result> runAsking(QWidget *parent, const Attempt &attempt);

} // namespace StayNotices
