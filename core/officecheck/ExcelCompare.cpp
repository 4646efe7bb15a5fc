// The comparison of a candidate's workbook with the reference: cells by
// their formula (with its "$" references when the reference has them) and by
// their value where the reference has one, charts, merged cells.

#include "officecheck/ExcelDoc.h"
#include "officecheck/OfficeUnits.h"

#include <cmath>

namespace OfficeCheck {

// Compares each reference sheet with the candidate sheet of the same name and returns one readable
// line per difference; candidate sheets that the reference lacks are never looked at.
QStringList CompareExcel(const ExcelDoc& ref, const ExcelDoc& cand)
{
    QStringList out;
    for (const XlSheet& rs : ref.Sheets()) {
        const XlSheet* cs = nullptr;
        // The loop does not stop at the first match, so with duplicate sheet names the last
        // matching candidate sheet is used.
        for (const XlSheet& s : cand.Sheets()) {
            if (s.name == rs.name)
                cs = &s;
        }
        // A missing sheet gives one line and skips all of that sheet's cell, chart and merge
        // checks.
        if (!cs) {
            out << QStringLiteral("工作表“%1”：未找到").arg(rs.name);
            continue;
        }
        // Takes the union of both sheets' cell positions, so a cell present in only one workbook
        // is still compared, against a default empty cell. The map's key order makes the report
        // run row by row, then column by column.
        QMap<QPair<int, int>, bool> keys;
        for (auto it = rs.cells.cbegin(); it != rs.cells.cend(); ++it)
            keys.insert(it.key(), true);
        for (auto it = cs->cells.cbegin(); it != cs->cells.cend(); ++it)
            keys.insert(it.key(), true);
        int reported = 0;
        // At most 200 cell differences are reported per sheet; the chart and merge checks below
        // still run after the cap is reached.
        for (auto it = keys.cbegin(); it != keys.cend() && reported < 200; ++it) {
            const XlCell a = rs.cells.value(it.key()), b = cs->cells.value(it.key());
            const QString where = QStringLiteral("%1!%2：").arg(rs.name, CellRef(it.key().first, it.key().second));
            // Formula() expands shared formulas, so a cell that only points at a shared formula is
            // compared by its shifted text.
            const QString fa = rs.Formula(it.key().first, it.key().second), fb = cs->Formula(it.key().first, it.key().second);
            // Absolute markers matter only when the reference uses them: reference "=SUM($A$1:A3)"
            // against candidate "=SUM(A1:A3)" differs, while reference "=SUM(A1:A3)" accepts
            // "=SUM($A$1:$A$3)".
            const bool keepDollar = fa.contains(QLatin1Char('$'));
            // A formula mismatch is reported on its own and the value check is skipped, so each
            // cell gives at most one line.
            if (NormalFormula(fa, keepDollar) != NormalFormula(fb, keepDollar)) {
                out << where + QStringLiteral("公式 %1，参考答案 %2")
                                   .arg(fb.isEmpty() ? QStringLiteral("无") : QLatin1Char('=') + fb,
                                        fa.isEmpty() ? QStringLiteral("无") : QLatin1Char('=') + fa);
                ++reported;
                continue;
            }
            // A reference written by a script may carry formulas without their
            // results: its values are compared only where it has one.
            if (!fa.isEmpty() && a.value.isEmpty())
                continue;
            // Values are compared with a tolerance only when both parse as numbers; otherwise the
            // stored strings must match exactly.
            bool na = false, nb = false;
            const double va = a.value.toDouble(&na), vb = b.value.toDouble(&nb);
            // The tolerance is relative for large values and absolute below 1. With va = 1000 it
            // is 0.001, and with va = 0.5 it is 1e-6.
            const bool same = na && nb ? std::abs(va - vb) <= 1e-6 * std::max(1.0, std::abs(va)) : a.value == b.value;
            if (!same) {
                out << where + QStringLiteral("值 %1，参考答案 %2")
                                   .arg(b.value.isEmpty() ? QStringLiteral("空") : ShownNumber(b),
                                        a.value.isEmpty() ? QStringLiteral("空") : ShownNumber(a));
                ++reported;
            }
        }
        // Charts are paired by position only when both sheets have the same number of them; a
        // count mismatch is reported instead of the per-chart checks.
        if (rs.charts.size() != cs->charts.size()) {
            out << QStringLiteral("工作表“%1”：图表 %2 个，参考答案 %3 个").arg(rs.name).arg(cs->charts.size()).arg(rs.charts.size());
        } else {
            for (std::size_t i = 0; i < rs.charts.size(); ++i) {
                if (rs.charts[i].type != cs->charts[i].type)
                    out << QStringLiteral("工作表“%1”：图表类型 %2，参考答案 %3").arg(rs.name, cs->charts[i].type, rs.charts[i].type);
                // Titles are compared after trimming surrounding blanks.
                if (rs.charts[i].title.trimmed() != cs->charts[i].title.trimmed())
                    out << QStringLiteral("工作表“%1”：图表标题 %2，参考答案 %3")
                               .arg(rs.name, cs->charts[i].title.isEmpty() ? QStringLiteral("无") : cs->charts[i].title,
                                    rs.charts[i].title.isEmpty() ? QStringLiteral("无") : rs.charts[i].title);
            }
        }
        // Merged ranges are compared as ordered lists of upper-cased references, so the same
        // ranges listed in a different order count as a difference.
        if (rs.merged != cs->merged)
            out << QStringLiteral("工作表“%1”：合并单元格 %2，参考答案 %3")
                       .arg(rs.name, cs->merged.isEmpty() ? QStringLiteral("无") : cs->merged.join(QLatin1Char(',')),
                            rs.merged.isEmpty() ? QStringLiteral("无") : rs.merged.join(QLatin1Char(',')));
    }
    return out;
}

} // namespace OfficeCheck
