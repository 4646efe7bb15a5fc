/*
 * Reads a theme part's name and the Latin and East Asian typefaces of its major and minor fonts,
 * then answers both Word theme-font names and DrawingML font references from those four fields.
 * Read must run before any lookup returns a face; a missing theme, fontScheme or font element
 * leaves the matching fields empty. Word and Drawing only parse their own reference syntax (a
 * prefix chooses major or minor, a suffix chooses East Asian or Latin) and share the private Font
 * lookup.
 */
#include "officecheck/ThemeFonts.h"
#include "officecheck/OoxmlPackage.h"

namespace OfficeCheck {

void ThemeFonts::Read(const XNode* themeRoot)
{
    // The document root's first child is taken as the a:theme element.
    const XNode* theme = themeRoot && !themeRoot->kids.empty() ? &themeRoot->kids.front() : nullptr;
    if (!theme)
        return;
    m_name = theme->Attr(u"name");
    const XNode* fonts = theme->Find(Ns::A, u"fontScheme");
    if (!fonts)
        return;
    // A missing majorFont or minorFont skips its pass, so its two fields keep whatever they held
    // before.
    for (const bool major : {true, false}) {
        const XNode* f = fonts->Child(Ns::A, major ? u"majorFont" : u"minorFont");
        if (!f)
            continue;
        const XNode* latin = f->Child(Ns::A, u"latin");
        // The East Asian face, or the face the scheme gives simplified Chinese.
        QString ea;
        if (const XNode* e = f->Child(Ns::A, u"ea"))
            ea = e->Attr(u"typeface");
        // A typeface on a:ea wins. Otherwise the first a:font entry whose script is "Hans"
        // supplies the East Asian face.
        for (const XNode* script : f->Children(Ns::A, u"font")) {
            if (ea.isEmpty() && script->Attr(u"script") == QLatin1String("Hans"))
                ea = script->Attr(u"typeface");
        }
        (major ? m_majorLatin : m_minorLatin) = latin ? latin->Attr(u"typeface") : QString();
        (major ? m_majorEastAsia : m_minorEastAsia) = ea;
    }
}

QString ThemeFonts::Font(bool major, bool eastAsia) const
{
    return major ? (eastAsia ? m_majorEastAsia : m_majorLatin) : (eastAsia ? m_minorEastAsia : m_minorLatin);
}

QString ThemeFonts::Word(const QString& themeName) const
{
    // "majorEastAsia" gives the major East Asian face and "minorHAnsi" the minor Latin face. Any
    // other name with a major or minor prefix, such as "majorBidi", gives the Latin face. Names
    // with neither prefix give an empty string.
    const bool major = themeName.startsWith(QLatin1String("major"));
    if (!major && !themeName.startsWith(QLatin1String("minor")))
        return {};
    return Font(major, themeName.endsWith(QLatin1String("EastAsia")));
}

// "+mj-ea" gives the major East Asian face and "+mn-lt" the minor Latin face. Other suffixes, such
// as "+mj-cs", give the Latin face. An unknown "+" form gives an empty string, and a plain name
// such as "Arial" is returned unchanged.
QString ThemeFonts::Drawing(const QString& ref) const
{
    if (!ref.startsWith(QLatin1Char('+')))
        return ref;
    const bool major = ref.startsWith(QLatin1String("+mj-"));
    if (!major && !ref.startsWith(QLatin1String("+mn-")))
        return {};
    return Font(major, ref.endsWith(QLatin1String("-ea")));
}

} // namespace OfficeCheck
