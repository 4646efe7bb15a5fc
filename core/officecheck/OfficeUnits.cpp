/*
 * Turns the numbers and codes found in Office files into the words a candidate reads, and turns a
 * teacher's written wants back into numbers. Font sizes go through one table of Chinese size
 * names. Colours go through a palette of named colours, with a hue-and-lightness family for every
 * other value. Lengths with a unit word become centimetres. Wanted values are parsed once, as a
 * SizeWant or a colour word, and then matched against found values by Fits or ColorFits, using the
 * same tolerances and normalisation that the display functions use.
 */
#include "officecheck/OfficeUnits.h"

#include <QRegularExpression>

#include <cmath>

namespace OfficeCheck::Units {

namespace {

// Each entry pairs a size name with its point value; the table serves both parsing, by exact name,
// and display, by a value within 0.01 pt, and the first entry that matches wins.
struct SizeName { const char16_t* name; double pt; };
// Longest names first so "小初" is not read as "初号".
const SizeName sizeNames[] = {
    {u"初号", 42}, {u"小初", 36}, {u"一号", 26}, {u"小一", 24}, {u"二号", 22}, {u"小二", 18},
    {u"三号", 16}, {u"小三", 15}, {u"四号", 14}, {u"小四", 12}, {u"五号", 10.5}, {u"小五", 9},
    {u"六号", 7.5}, {u"小六", 6.5}, {u"七号", 5.5}, {u"八号", 5},
};

} // namespace

// The number must come first, after optional spaces: "  -.5厘米" gives -0.5, "1." gives 1 because a
// dot needs digits after it, and "厘米2" gives nothing.
std::optional<double> LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+(?:\\.\\d+)?|[-+]?\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

// A table name must equal the trimmed text exactly; otherwise an unsigned number with an optional
// 磅, pt or 号 suffix is read as points, so "12 PT" and "12号" both give 12, while "-3" gives
// nothing.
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
    // -0.0 compares equal to 0, so this assignment replaces it with positive zero; -0.001 rounds
    // to -0 and would otherwise print as "-0".
    if (r == 0)
        r = 0; // no "-0"
    QString text = QString::number(r, 'f', decimals);
    // Only a fixed form with a dot is trimmed, so with 0 decimals "100" keeps its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString Amount(double v, const QString& unit, int decimals)
{
    // Non-finite values, and magnitudes above one million, are reported as unrecognisable instead
    // of as a number.
    if (!std::isfinite(v) || std::abs(v) > 1e6)
        return QStringLiteral("无法识别");
    return Num(v, decimals) + QLatin1Char(' ') + unit;
}

bool PlausibleSize(double pt)
{
    // Word allows 1638 pt, PowerPoint 4000 pt.
    return std::isfinite(pt) && pt > 0 && pt <= 4000;
}

QString FontSizeText(double pt)
{
    // Found sizes read as a name where the table has one within 0.01 pt, and as points to one
    // decimal otherwise: 10.5 gives "五号", 13 gives "13磅".
    if (!PlausibleSize(pt))
        return QStringLiteral("无法识别");
    for (const SizeName& s : sizeNames) {
        if (std::abs(s.pt - pt) < 0.01)
            return QString::fromUtf16(s.name);
    }
    return Num(pt, 1) + QStringLiteral("磅");
}

// named is true only when the trimmed text is exactly a table name, so "三号" gives {16, true} and
// "16" gives {16, false}; an implausible value such as "5000" gives nothing.
std::optional<SizeWant> ParseSizeWant(const QString& text)
{
    const std::optional<double> pt = ParseFontSize(text);
    if (!pt || !PlausibleSize(*pt))
        return std::nullopt;
    const QString t = text.trimmed();
    bool named = false;
    for (const SizeName& s : sizeNames)
        named = named || t == QStringView(s.name);
    return SizeWant{*pt, named};
}

// A name is shown only when the teacher wrote a name: wanting 二号 and finding 18 gives "小二", while
// wanting 40 pt and finding 36 gives "36磅".
QString SizeWant::Found(double got) const
{
    if (!PlausibleSize(got))
        return QStringLiteral("无法识别");
    if (named) {
        for (const SizeName& s : sizeNames) {
            if (std::abs(s.pt - got) < 0.01)
                return QString::fromUtf16(s.name);
        }
    }
    return Num(got, 1) + QStringLiteral("磅");
}

// Equality within 0.01 pt, the same tolerance the name lookup uses.
bool SizeWant::Fits(double got) const
{
    return PlausibleSize(got) && std::abs(got - pt) < 0.01;
}

namespace {

// Hex values are six upper-case digits, so they compare directly with the output of Bare.
struct PaletteColor { const char16_t* name; const char16_t* hex; };
// The standard colours of the suites' colour menus, and black and white.
const PaletteColor palette[] = {
    {u"深红", u"C00000"}, {u"红色", u"FF0000"}, {u"橙色", u"FFC000"}, {u"黄色", u"FFFF00"}, {u"浅绿", u"92D050"},
    {u"绿色", u"00B050"}, {u"浅蓝", u"00B0F0"}, {u"蓝色", u"0070C0"}, {u"深蓝", u"002060"}, {u"紫色", u"7030A0"},
    {u"黑色", u"000000"}, {u"白色", u"FFFFFF"},
};

// Needs exactly six characters that parse as one hexadecimal number; "FFC000" gives 255, 192, 0.
bool ParseRgb(const QString& hex, int rgb[3])
{
    if (hex.size() != 6)
        return false;
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok)
        return false;
    rgb[0] = int((v >> 16) & 0xFF);
    rgb[1] = int((v >> 8) & 0xFF);
    rgb[2] = int(v & 0xFF);
    return true;
}

// "浅蓝色", "深红色", "灰色" ...: the family a colour belongs to, by hue and lightness.
QString Family(const int rgb[3])
{
    // Uses HSL lightness, the mean of the largest and smallest channel, and chroma, their
    // difference, both in 0..1.
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double light = (hi + lo) / 2;
    const double chroma = hi - lo;
    // Nearly equal channels make a grey; only lightness then decides between white, black and the
    // three greys.
    if (chroma < 0.08) {
        if (light > 0.95)
            return QStringLiteral("白色");
        if (light < 0.1)
            return QStringLiteral("黑色");
        return light > 0.7 ? QStringLiteral("浅灰色") : light < 0.35 ? QStringLiteral("深灰色") : QStringLiteral("灰色");
    }
    // BDD7EE gives r 0.741, g 0.843, b 0.933, lightness 0.837 and chroma 0.192; blue is the
    // largest channel, so hue = 60 × ((0.741 − 0.843) / 0.192 + 4) ≈ 208, which gives 蓝 and, with
    // the light prefix, "浅蓝色".
    double hue = 0;
    if (hi == r)
        hue = 60 * std::fmod((g - b) / chroma + 6, 6.0);
    else if (hi == g)
        hue = 60 * ((b - r) / chroma + 2);
    else
        hue = 60 * ((r - g) / chroma + 4);
    QString name;
    // Hue bands in degrees; 330 up to 360 wraps round to red, and the fmod above keeps red hues in
    // 0..360.
    if (hue < 15 || hue >= 330)
        name = QStringLiteral("红");
    else if (hue < 45)
        name = QStringLiteral("橙");
    else if (hue < 70)
        name = QStringLiteral("黄");
    else if (hue < 165)
        name = QStringLiteral("绿");
    else if (hue < 190)
        name = QStringLiteral("青");
    else if (hue < 255)
        name = QStringLiteral("蓝");
    else if (hue < 290)
        name = QStringLiteral("紫");
    else
        name = QStringLiteral("粉");
    // The lightness cut for 浅 is 0.7, and for 深 it is below 0.3; between them no prefix is added.
    const QString shade = light >= 0.7 ? QStringLiteral("浅") : light < 0.3 ? QStringLiteral("深") : QString();
    return shade + name + QStringLiteral("色");
}

// Normalises both found and wanted values: trims, removes every '#', and upper-cases.
QString Bare(QString text)
{
    text = text.trimmed().remove(QLatin1Char('#')).toUpper();
    // "#ffbdd7ee" becomes "BDD7EE"; an eight-digit value starting with anything other than FF is
    // left at eight characters and so fails ParseRgb.
    if (text.size() == 8 && text.startsWith(QLatin1String("FF")))
        text = text.mid(2); // ARGB as spreadsheets store it
    return text;
}

// "浅蓝色" and "浅蓝" name the same thing.
QString NoSuffix(QString name)
{
    // Only one trailing 色 is removed, after trimming.
    name = name.trimmed();
    if (name.endsWith(QStringLiteral("色")))
        name.chop(1);
    return name;
}

} // namespace

// Text that is not an RGB value is returned as passed in, not in its normalised form.
QString ColorText(const QString& hex)
{
    const QString h = Bare(hex);
    int rgb[3];
    if (!ParseRgb(h, rgb))
        return hex;
    for (const PaletteColor& c : palette) {
        if (h == QStringView(c.hex))
            return QString::fromUtf16(c.name);
    }
    return QStringLiteral("%1（%2）").arg(Family(rgb), h);
}

// Accepts an RGB value, a palette name with or without 色, or a family name with an optional 浅 or 深
// prefix: "深紫色" becomes "深紫" and then "紫", which is accepted.
bool IsColorWord(const QString& text)
{
    int rgb[3];
    if (ParseRgb(Bare(text), rgb))
        return true;
    const QString name = NoSuffix(text);
    for (const PaletteColor& c : palette) {
        if (NoSuffix(QString::fromUtf16(c.name)) == name)
            return true;
    }
    static const QStringList families{QStringLiteral("红"), QStringLiteral("橙"), QStringLiteral("黄"), QStringLiteral("绿"),
                                      QStringLiteral("青"), QStringLiteral("蓝"), QStringLiteral("紫"), QStringLiteral("粉"),
                                      QStringLiteral("灰")};
    // 灰 is accepted as a family even though the palette has no grey.
    QString core = name;
    if (core.startsWith(QStringLiteral("浅")) || core.startsWith(QStringLiteral("深")))
        core = core.mid(1);
    return families.contains(core);
}

// Found "FF0000" fits "红色" but not "深红"; found "BDD7EE" fits "浅蓝色" but not "蓝色", because its
// family name includes the 浅 prefix.
bool ColorFits(const QString& hex, const QString& wanted)
{
    const QString h = Bare(hex);
    const QString w = Bare(wanted);
    int rgb[3];
    // A found value that is not RGB can only match the same normalised text.
    if (!ParseRgb(h, rgb))
        return h == w;
    int want[3];
    // A wanted RGB value needs the identical found value; there is no tolerance.
    if (ParseRgb(w, want))
        return h == w;
    // A palette colour answers to its own name only; any other colour to the
    // family it belongs to.
    const QString name = NoSuffix(wanted);
    // A palette value is judged by its palette name alone, never by its family.
    for (const PaletteColor& c : palette) {
        if (h == QStringView(c.hex))
            return NoSuffix(QString::fromUtf16(c.name)) == name;
    }
    return NoSuffix(Family(rgb)) == name;
}

// A bare number means centimetres; "20磅" gives 20 × 2.54 / 72 ≈ 0.706 and "1英寸" gives 2.54, while
// an unknown unit word gives nothing.
std::optional<double> ParseLengthCm(const QString& text)
{
    const std::optional<double> v = LeadingNumber(text);
    if (!v)
        return std::nullopt;
    // The unit is what is left after stripping the leading run of digits, signs, dots and spaces,
    // lower-cased, so "2.5 CM" yields "cm".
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
