/*
 * Fills the check-in form's grade and class drop-downs and gives the empty room list's hint.
 */
#include "pages/checkin/FormChoices.h"

#include <QComboBox>

QString noRoomsHint()
{
    return QStringLiteral("还没有登记任何房间。请先在“房间信息”页录入房间,再查询空房。");
}

void addGradeAndClassChoices(QComboBox *grade, QComboBox *classes, int lastYear)
{
    // findText skips items already stored, so a "2012级" kept in the layout is not added twice.
    for (int year = 2009; year <= lastYear; ++year) {
        const QString text = QString::number(year) + QStringLiteral("级");
        if (grade->findText(text) < 0)
            grade->addItem(text);
    }
    for (int n = 1; n <= 30; ++n) {
        const QString text = QString::number(n) + QStringLiteral("班");
        if (classes->findText(text) < 0)
            classes->addItem(text);
    }
}
