#include "BoxText.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVector>

namespace {

// No line break on either side of it (Unicode line breaking class WJ); the
// layout alone sees it, the box shows the text without it.
constexpr char16_t kWordJoiner = 0x2060;

bool wordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// Punctuation of Chinese text ends a path run: "文件在 /tmp/a。" keeps "。"
// out of the path.
bool endsPath(QChar c)
{
    return c.isSpace() || (c.unicode() > 0x7F && c.isPunct());
}

bool isPath(QStringView run)
{
    return run.contains(QLatin1Char('/')) || run.contains(QLatin1Char('\\'));
}

// glue[i]: no break between para[i-1] and para[i] where the standard line
// breaking would allow one. Words (letters and digits that touch, a Chinese
// clause included) are glued unless they are wider than a line by
// themselves, then the standard breaks between their characters stay; paths
// are glued whatever their width.
QVector<bool> glued(const QString& para, const QFontMetrics& fm, int width)
{
    const qsizetype n = para.size();
    QVector<bool> glue(n + 1, false);
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start + 1;
        if (wordChar(para.at(start))) {
            while (end < n && (wordChar(para.at(end)) || para.at(end).isMark()))
                ++end;
            if (fm.horizontalAdvance(para.mid(start, end - start)) <= width) {
                for (qsizetype i = start + 1; i < end; ++i)
                    glue[i] = true;
            }
        }
        start = end;
    }
    for (qsizetype start = 0; start < n;) {
        if (endsPath(para.at(start))) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < n && !endsPath(para.at(end)))
            ++end;
        if (isPath(QStringView(para).mid(start, end - start))) {
            for (qsizetype i = start + 1; i < end; ++i)
                glue[i] = true;
        }
        start = end;
    }
    // Only where a break could be: a joiner elsewhere changes nothing but the
    // shaping. Never between the halves of a character or before a mark.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, para);
    for (qsizetype i = 1; i < n; ++i) {
        breaks.setPosition(i);
        if (!breaks.isAtBoundary() || para.at(i - 1).isHighSurrogate() || para.at(i).isMark())
            glue[i] = false;
    }
    return glue;
}

void layParagraph(const QString& para, const QFont& font, int width, QStringList* lines)
{
    if (para.isEmpty()) {
        lines->append(QString());
        return;
    }
    const QVector<bool> glue = glued(para, QFontMetrics(font), width);
    QString marked;
    QVector<qsizetype> origin; // for each character of marked, where it stands in para
    marked.reserve(para.size() * 2);
    for (qsizetype i = 0; i < para.size(); ++i) {
        if (glue.at(i)) {
            marked += QChar(kWordJoiner);
            origin.append(i);
        }
        marked += para.at(i);
        origin.append(i);
    }
    origin.append(para.size());

    QTextLayout layout(marked, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QVector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(origin.at(line.textStart()));
    }
    layout.endLayout();
    starts.append(para.size());
    for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
        QString line = para.mid(starts.at(k), starts.at(k + 1) - starts.at(k));
        // The blank a line was broken at is not shown.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines->append(line);
    }
}

} // namespace

QStringList BoxLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& para : text.split(QLatin1Char('\n')))
        layParagraph(para, font, qMax(1, width), &lines);
    return lines;
}

int BoxLineWidth(const QString& text, const QFont& font, int width, int widest)
{
    const QFontMetrics fm(font);
    int needed = width;
    for (qsizetype start = 0; start < text.size();) {
        if (endsPath(text.at(start))) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !endsPath(text.at(end)))
            ++end;
        // The closing mark after it ("，" "。") cannot start the next line.
        const qsizetype after = end < text.size() && !text.at(end).isSpace() ? end + 1 : end;
        if (isPath(QStringView(text).mid(start, end - start)))
            needed = qMax(needed, fm.horizontalAdvance(text.mid(start, after - start)) + 1);
        start = end;
    }
    return qMin(needed, qMax(width, widest));
}
