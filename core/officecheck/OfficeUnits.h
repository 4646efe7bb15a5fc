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
// 16 -> "三号", 13 -> "13磅".
QString FontSizeText(double pt);
// Shortest decimal form: 2 -> "2", 1.5 -> "1.5", 0.7408 -> "0.74".
QString Num(double v, int decimals = 2);
// A length written with a unit ("2.5厘米", "2.5cm", "20磅", "1英寸"), in cm.
std::optional<double> ParseLengthCm(const QString& text);
// A bare number, possibly followed by a unit word the caller ignores.
std::optional<double> LeadingNumber(const QString& text);

} // namespace OfficeCheck::Units
