#pragma once
// How many residents or rooms are stored, as the decimal text the count message shows.
#include "data/Database.h"
#include "data/Outcome.h"

#include <QString>

namespace Counts {

enum class Of { Residents, Rooms };

Result<QString> count(Database &db, Of what);

} // namespace Counts
