#pragma once
// The presentation model: slides in presentation.xml's order with their
// layout and master, placeholders, titles run by run, transitions.

#include "officecheck/OfficeDoc.h"
#include "officecheck/ThemeFonts.h"

namespace OfficeCheck {

struct Slide {
    QString part;
    const XNode* root = nullptr;
    const XNode* layout = nullptr;
    const XNode* master = nullptr;
    QHash<QString, QString> rels;
};

class SlideDoc : public OfficeDoc
{
public:
    static std::unique_ptr<SlideDoc> Load(std::unique_ptr<Package> package, QString* error);
    const std::vector<Slide>& Slides() const { return m_slides; }
    const Slide* SlideByTarget(const QString& target) const;
    QString ThemeName() const { return m_theme.Name(); }
    QString ThemeFont(const QString& ref) const { return m_theme.Drawing(ref); } // "+mj-ea" -> typeface

private:
    SlideDoc() : OfficeDoc(Format::Slides) {}
    std::unique_ptr<Package> m_pkg;
    std::vector<Slide> m_slides;
    ThemeFonts m_theme;
};

// A placeholder shape of a slide (type "title", "ctrTitle", "sldNum", "ftr" ...).
const XNode* Placeholder(const XNode* slideRoot, QStringView type);
QString ShapeText(const XNode* shape);
QString TransitionName(const Slide& s);
QString LayoutName(const Slide& s);

// A run of a slide's title with its properties, from the run up to the
// master's title style at the run's paragraph level.
struct TitleRun {
    QString text;
    std::vector<const XNode*> chain;
};
std::vector<TitleRun> TitleRuns(const Slide& s);
QString RunFont(const SlideDoc& doc, const TitleRun& run);
double RunSizePt(const TitleRun& run);
bool RunBold(const TitleRun& run);

// Differences of a candidate's presentation from the reference (SlideCompare.cpp).
QStringList CompareSlides(const SlideDoc& ref, const SlideDoc& cand);

} // namespace OfficeCheck
