#pragma once
// A theme's name and font scheme, read in one place for Word and PowerPoint:
// Word names theme fonts "majorEastAsia", "minorHAnsi" ..., DrawingML
// "+mj-ea", "+mn-lt" ...; both resolve to the scheme's typefaces here.

#include <QString>

namespace OfficeCheck {

struct XNode;

class ThemeFonts
{
public:
    // Reads the a:theme part's root; a missing part leaves everything empty.
    void Read(const XNode* themeRoot);
    QString Name() const { return m_name; }
    // Word's theme font names ("majorEastAsia", "minorAscii" ...); empty when unknown.
    QString Word(const QString& themeName) const;
    // DrawingML's references ("+mj-ea", "+mn-lt" ...); other text is a typeface itself.
    QString Drawing(const QString& ref) const;

private:
    QString Font(bool major, bool eastAsia) const;
    QString m_name;
    QString m_majorLatin, m_majorEastAsia, m_minorLatin, m_minorEastAsia;
};

} // namespace OfficeCheck
