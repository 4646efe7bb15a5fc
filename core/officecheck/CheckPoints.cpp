/*
 * Reads a question's check points from the database. It builds the QuestionChecks statement for
 * the question's ID, opens it through the data module and copies each row's columns into a
 * CheckPoint. The points are kept in the order the query returns its rows.
 */
#include "officecheck/CheckPoints.h"

#include "DbQuery.h"
#include "SqlText.h"
#include "UnDm.h"

namespace OfficeCheck {

bool LoadPoints(TDm& dm, int questionId, QList<CheckPoint>* points, QString* error)
{
    TQuery q;
    if (!dm.OpenQuery(q, SqlText::Build(SqlText::QuestionChecks, {{u"QuestionID", questionId}}), error))
        return false;
    // The list is cleared only after the statement opens, so a failed query leaves the caller's
    // list as it was.
    points->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        CheckPoint p;
        p.checkId = q.AsInteger(QStringLiteral("F_CHECK_ID"));
        p.order = q.AsInteger(QStringLiteral("F_CHECK_ORDER"));
        p.file = q.AsString(QStringLiteral("F_FILE_NAME"));
        p.kind = q.AsString(QStringLiteral("F_CHECK_KIND"));
        p.target = q.AsString(QStringLiteral("F_CHECK_TARGET"));
        p.expected = q.AsString(QStringLiteral("F_EXPECTED"));
        p.points = q.AsFloat(QStringLiteral("F_POINTS"));
        p.caption = q.AsString(QStringLiteral("F_CAPTION"));
        points->append(p);
    }
    return true;
}

} // namespace OfficeCheck
