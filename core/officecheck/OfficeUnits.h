#pragma once
// The units Office files store, converted to what a candidate reads, in one
// place: half-points, twips, EMU and hundredths of a point become points or
// centimetres; sizes show their Chinese names where they have one.

#include <QString>

#include <optional>

namespace OfficeCheck::Units {

inline double HalfPointsToPt(double v) { return v / 2.0; }
inline double TwipsToPt(double v) { return v / 20.0; }
inline double PtToTwips(double v) { return v * 20.0; }
inline double TwipsToCm(double v) { return v * 2.54 / 1440.0; }
inline double EmuToCm(double v) { return v / 360000.0; }
inline double HundredthsToPt(double v) { return v / 100.0; }
inline double PtToCm(double v) { return v * 2.54 / 72.0; }

// "三号" -> 16; "12" / "12磅" / "12pt" -> 12; nothing for other text.
std::optional<double> ParseFontSize(const QString& text);
// 16 -> "三号", 13 -> "13磅"; "无法识别" for what no file of a real suite holds.
QString FontSizeText(double pt);
// A wanted font size and how the teacher wrote it: by its Chinese name or in points.
struct SizeWant {
    double pt = 0;
    bool named = false;
    QString Text() const { return Found(pt); }
    // A found size in the unit of the wanted one: "小二" against "二号",
    // "36磅" against "40磅" (a name only where one fits).
    QString Found(double got) const;
    bool Fits(double got) const;
};
std::optional<SizeWant> ParseSizeWant(const QString& text);
// False for sizes no office suite shows (non-numbers, negative, absurdly large).
bool PlausibleSize(double pt);

// Colours as a candidate names them. "FFC000" -> "橙色" (the standard palette
// of the suites' colour menus), others by their family with the value:
// "浅蓝色（BDD7EE）". Text that is no RGB value comes back as it is.
QString ColorText(const QString& hex);
// Whether a colour (RGB hex) is what a teacher asked: the same value, the
// palette colour of that name, or a colour of the named family ("浅蓝色").
bool ColorFits(const QString& hex, const QString& wanted);
// "浅蓝"/"#bdd7ee"/"BDD7EE" -> what ColorFits takes; empty when not a colour.
bool IsColorWord(const QString& text);
// Shortest decimal form: 2 -> "2", 1.5 -> "1.5", 0.7408 -> "0.74".
QString Num(double v, int decimals = 2);
// A found amount with its unit ("2 字符", "1.5 倍行距"), or "无法识别" for a
// number no office suite writes (from a broken file).
QString Amount(double v, const QString& unit, int decimals = 2);
// A length written with a unit ("2.5厘米", "2.5cm", "20磅", "1英寸"), in cm.
std::optional<double> ParseLengthCm(const QString& text);
// A bare number, possibly followed by a unit word the caller ignores.
std::optional<double> LeadingNumber(const QString& text);

} // namespace OfficeCheck::Units
