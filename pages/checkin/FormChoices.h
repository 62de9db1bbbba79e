#pragma once
// The grade and class drop-downs of the check-in form offer more than the layout stores: every
// grade from 2009 up to next year, and classes up to 30, so that this year's students can be
// recorded. Both stay pick-only.
#include <QString>

class QComboBox;

// After the stored items: "YYYY级" for every year from 2009 to lastYear, and "n班" for every n
// up to 30 not stored yet.
void addGradeAndClassChoices(QComboBox *grade, QComboBox *classes, int lastYear);

// Shown in the room list when the database holds no room yet.
QString noRoomsHint();
