// The comparison of a candidate's Word document with the reference: the
// paragraphs matched by their text, each compared character by character for
// its formatting and as a whole for its paragraph formatting; the page setup.

#include "officecheck/WordDoc.h"
#include "officecheck/OfficeUnits.h"

#include <cmath>

namespace OfficeCheck {

namespace {

// Paragraph-level facts are kept as display text. Each comparison is then a plain string equality,
// and the same text goes straight into the message.
struct ParaFacts {
    QString align, firstIndent, lineSpacing, shading;
};

// Each fact is resolved through WordDoc's style chains, so inherited formatting counts the same as
// direct formatting. Shading is reduced to present or absent, so two different fill colours
// compare equal.
ParaFacts Facts(const WordDoc& doc, const WordPara& p)
{
    ParaFacts f;
    f.align = AlignName(doc.ParaAttr(p, u"jc", u"val").value_or(QString()));
    // The first-line indent is expressed in characters and rounded to one decimal. A hanging
    // indent comes out of IndentChars as a negative number.
    f.firstIndent = QStringLiteral("%1 字符").arg(Units::Num(IndentChars(doc, p, u"firstLineChars", u"firstLine", u"hangingChars", u"hanging"), 1));
    f.lineSpacing = LineSpacingText(ParaLineSpacing(doc, p));
    f.shading = ShadingFill(doc.ParaElement(p, u"shd")).isEmpty() ? QStringLiteral("无") : QStringLiteral("有");
    return f;
}

// The character formatting of every visible character of a paragraph: the
// comparison judges all the text, not its first run.
constexpr int CharFactCount = 4;
struct CharFacts {
    QChar c;
    QString v[CharFactCount]; // East Asian font, Latin font, size, bold
};

// The result has one entry per non-whitespace character, each carrying its run's four facts.
// Dropping whitespace keeps spacing differences from shifting positions between the two lists.
// Runs whose text is only whitespace are skipped before any font or size lookup.
std::vector<CharFacts> Chars(const WordDoc& doc, const WordPara& p)
{
    std::vector<CharFacts> out;
    for (const WordRun& r : p.runs) {
        if (r.text.trimmed().isEmpty())
            continue;
        CharFacts f;
        f.v[0] = doc.Font(p, r, true);
        f.v[1] = doc.Font(p, r, false);
        f.v[2] = Units::FontSizeText(doc.SizePt(p, &r));
        f.v[3] = doc.Toggle(p, r, u"b") ? QStringLiteral("加粗") : QStringLiteral("不加粗");
        for (const QChar c : r.text) {
            if (c.isSpace())
                continue;
            f.c = c;
            out.push_back(f);
        }
    }
    return out;
}

// Lines for one kind of character formatting: the whole paragraph when all of
// it differs the same way, otherwise each stretch that differs by its text.
void CharDiffs(const std::vector<CharFacts>& ref, const std::vector<CharFacts>& cand, int which, const QString& what,
               const QString& where, QStringList* out)
{
    // Position i of ref is compared with position i of cand, which only lines up when both have
    // the same count of visible characters. When the counts differ, or the reference has no
    // visible characters, nothing is reported for this kind.
    if (ref.empty() || ref.size() != cand.size())
        return;
    struct Stretch { std::size_t from, to; };
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < ref.size();) {
        if (ref[i].v[which] == cand[i].v[which]) {
            ++i;
            continue;
        }
        // A stretch grows while both sides keep the values of its first character, so a change on
        // either side starts a new stretch. Example: reference sizes 12,12,14 against candidate
        // 10,10,10 give the stretches [0,2) and [2,3).
        std::size_t j = i + 1;
        while (j < ref.size() && ref[j].v[which] == ref[i].v[which] && cand[j].v[which] == cand[i].v[which])
            ++j;
        stretches.push_back({i, j});
        i = j;
    }
    // Only the first three stretches of each kind produce a line; any further ones are dropped.
    for (std::size_t k = 0; k < stretches.size() && k < 3; ++k) {
        const Stretch& st = stretches[k];
        QString text;
        for (std::size_t i = st.from; i < st.to; ++i)
            text += cand[i].c;
        // A single stretch covering the whole paragraph adds no quoted text. Otherwise the
        // candidate's characters of the stretch, shortened by Snippet, show where the difference
        // lies.
        const QString piece = stretches.size() == 1 && st.from == 0 && st.to == ref.size()
            ? QString() : QStringLiteral("“%1”").arg(Snippet(text));
        *out << where.left(where.size() - 1) + piece + QStringLiteral("：%1 %2，参考答案 %3").arg(what, cand[st.from].v[which], ref[st.from].v[which]);
    }
}

// Plain text is both the emptiness test and the matching key, so paragraphs pair only when their
// normalised texts are identical.
QString Normal(const QString& text) { return Plain(text); }

// Longest common subsequence of the paragraph texts: paragraphs that only moved
// because something was inserted above still meet their reference.
std::vector<std::pair<int, int>> MatchParagraphs(const std::vector<QString>& a, const std::vector<QString>& b)
{
    // len[i][j] holds the common-subsequence length of a[i..] and b[j..], filled from the ends.
    // The table has (n+1)(m+1) ints, which is why CompareWord caps the paragraph count.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;)
            len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
    }
    std::vector<std::pair<int, int>> pairs;
    std::size_t i = 0, j = 0;
    // Equal texts pair up; otherwise the walk skips the side whose skip keeps the longer
    // remainder, skipping in a on ties. Example: a={X,Y,Z}, b={W,X,Z} gives the pairs (0,1) and
    // (2,2). Both indices rise, so repeated texts pair in order.
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
            ++i;
            ++j;
        } else if (len[i + 1][j] >= len[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

} // namespace

// Only paragraphs with non-empty normalised text take part. rp/rt and cp/ct are filled together,
// so an index into the texts is also an index into the paragraph pointers.
QStringList CompareWord(const WordDoc& ref, const WordDoc& cand)
{
    QStringList out;
    std::vector<const WordPara*> rp, cp;
    std::vector<QString> rt, ct;
    for (const WordPara& p : ref.Paragraphs()) {
        if (!Normal(p.text).isEmpty()) {
            rp.push_back(&p);
            rt.push_back(Normal(p.text));
        }
    }
    for (const WordPara& p : cand.Paragraphs()) {
        if (!Normal(p.text).isEmpty()) {
            cp.push_back(&p);
            ct.push_back(Normal(p.text));
        }
    }
    // Too many paragraphs would make the table quadratic in memory; compare the start.
    constexpr std::size_t MaxParas = 3000;
    // Only the text vectors are cut. Paragraphs past the cap are neither compared nor reported as
    // missing, because the missing-paragraph loop runs over rt.
    if (rt.size() > MaxParas) rt.resize(MaxParas);
    if (ct.size() > MaxParas) ct.resize(MaxParas);
    const auto pairs = MatchParagraphs(rt, ct);
    std::vector<bool> refMatched(rt.size(), false);
    for (const auto& [ri, ci] : pairs) {
        refMatched[static_cast<std::size_t>(ri)] = true;
        const WordPara& r = *rp[static_cast<std::size_t>(ri)];
        const WordPara& c = *cp[static_cast<std::size_t>(ci)];
        const ParaFacts a = Facts(ref, r), b = Facts(cand, c);
        // Messages name the candidate's paragraph number, which WordDoc counts over every
        // paragraph, empty and table ones included.
        const QString where = QStringLiteral("第%1段：").arg(c.number);
        // The argument order is got from the candidate, then want from the reference.
        auto diff = [&](const QString& what, const QString& got, const QString& want) {
            if (got != want)
                out << where + QStringLiteral("%1 %2，参考答案 %3").arg(what, got, want);
        };
        const std::vector<CharFacts> ra = Chars(ref, r), cb = Chars(cand, c);
        const QString names[CharFactCount] = {QStringLiteral("中文字体"), QStringLiteral("西文字体"), QStringLiteral("字号"), QStringLiteral("字形")};
        for (int k = 0; k < CharFactCount; ++k)
            CharDiffs(ra, cb, k, names[k], where, &out);
        diff(QStringLiteral("对齐方式"), b.align, a.align);
        diff(QStringLiteral("首行缩进"), b.firstIndent, a.firstIndent);
        diff(QStringLiteral("行距"), b.lineSpacing, a.lineSpacing);
        diff(QStringLiteral("底纹"), b.shading, a.shading);
    }
    // Reference paragraphs left out of the matching are reported with their number and their first
    // 20 characters of raw text. Unmatched candidate paragraphs produce no message.
    for (std::size_t i = 0; i < rt.size(); ++i) {
        if (!refMatched[i])
            out << QStringLiteral("参考答案第%1段“%2”：未找到相同文字的段落").arg(rp[i]->number).arg(rp[i]->text.left(20));
    }
    // The list holds six facts in the order of names below: paper name, four margins in
    // centimetres, and the column count. The defaults apply when the section lacks the element or
    // attribute. std::abs makes margins compare by size alone.
    auto page = [&](const WordDoc& doc) {
        QStringList facts;
        facts << PaperText(SectionTwips(doc, u"pgSz", u"w", 11906), SectionTwips(doc, u"pgSz", u"h", 16838));
        for (const char16_t* side : {u"top", u"bottom", u"left", u"right"})
            facts << Units::Num(Units::TwipsToCm(std::abs(SectionTwips(doc, u"pgMar", side, 1440))));
        facts << QString::number(static_cast<int>(SectionTwips(doc, u"cols", u"num", 1)));
        return facts;
    };
    const QStringList pr = page(ref), pc = page(cand);
    const QStringList names{QStringLiteral("纸张"), QStringLiteral("上边距"), QStringLiteral("下边距"),
                            QStringLiteral("左边距"), QStringLiteral("右边距"), QStringLiteral("栏数")};
    for (int i = 0; i < names.size(); ++i) {
        if (pr.at(i) != pc.at(i)) {
            // Only indices 1 to 4, the margins, carry a unit. %4 appears twice so the unit follows
            // both values.
            const QString unit = i >= 1 && i <= 4 ? QStringLiteral(" 厘米") : QString();
            out << QStringLiteral("页面设置：%1 %2%4，参考答案 %3%4").arg(names.at(i), pc.at(i), pr.at(i), unit);
        }
    }
    // Pictures are compared by presence only, so different picture counts on both sides produce no
    // message.
    if ((ref.PictureCount() > 0) != (cand.PictureCount() > 0))
        out << QStringLiteral("图片：%1，参考答案 %2").arg(cand.PictureCount() ? QStringLiteral("有") : QStringLiteral("无"),
                                                   ref.PictureCount() ? QStringLiteral("有") : QStringLiteral("无"));
    return out;
}

} // namespace OfficeCheck
