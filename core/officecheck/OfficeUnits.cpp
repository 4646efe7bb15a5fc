#include "officecheck/OfficeUnits.h"

#include <QRegularExpression>

#include <cmath>

namespace OfficeCheck::Units {

namespace {

struct SizeName { const char16_t* name; double pt; };
// Longest names first so "小初" is not read as "初号".
const SizeName sizeNames[] = {
    {u"初号", 42}, {u"小初", 36}, {u"一号", 26}, {u"小一", 24}, {u"二号", 22}, {u"小二", 18},
    {u"三号", 16}, {u"小三", 15}, {u"四号", 14}, {u"小四", 12}, {u"五号", 10.5}, {u"小五", 9},
    {u"六号", 7.5}, {u"小六", 6.5}, {u"七号", 5.5}, {u"八号", 5},
};

} // namespace

std::optional<double> LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+(?:\\.\\d+)?|[-+]?\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

std::optional<double> ParseFontSize(const QString& text)
{
    const QString t = text.trimmed();
    for (const SizeName& s : sizeNames) {
        if (t == QStringView(s.name))
            return s.pt;
    }
    static const QRegularExpression pt(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)\\s*(?:磅|pt|号)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pt.match(t);
    if (m.hasMatch())
        return m.captured(1).toDouble();
    return std::nullopt;
}

QString Num(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double r = std::round(v * scale) / scale;
    if (r == 0)
        r = 0; // no "-0"
    QString text = QString::number(r, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString FontSizeText(double pt)
{
    for (const SizeName& s : sizeNames) {
        if (std::abs(s.pt - pt) < 0.01)
            return QString::fromUtf16(s.name);
    }
    return Num(pt, 1) + QStringLiteral("磅");
}

std::optional<double> ParseLengthCm(const QString& text)
{
    const std::optional<double> v = LeadingNumber(text);
    if (!v)
        return std::nullopt;
    const QString unit = text.trimmed().remove(QRegularExpression(QStringLiteral("^[-+0-9.\\s]+"))).toLower();
    if (unit.isEmpty() || unit == QStringLiteral("厘米") || unit == QLatin1String("cm"))
        return *v;
    if (unit == QStringLiteral("毫米") || unit == QLatin1String("mm"))
        return *v / 10.0;
    if (unit == QStringLiteral("磅") || unit == QLatin1String("pt"))
        return PtToCm(*v);
    if (unit == QStringLiteral("英寸") || unit == QLatin1String("in"))
        return *v * 2.54;
    return std::nullopt;
}

} // namespace OfficeCheck::Units
