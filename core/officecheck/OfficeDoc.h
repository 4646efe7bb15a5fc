#pragma once
// What every document model and check shares: the outcome of one check, the
// words requirements are written in, the document base class and the kind
// table's row. Internal to the checker; each format has its own header
// (WordDoc.h, ExcelDoc.h, SlideDoc.h) and its own part of the kind table.

#include "officecheck/OfficeCheck.h"
#include "officecheck/OoxmlPackage.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace OfficeCheck {

struct Outcome {
    Verdict verdict = Verdict::Cannot;
    QString expected;
    QString found;
};

Outcome Judge(bool pass, const QString& expected, const QString& found);
Outcome CannotJudge(const QString& expected, const QString& why);
// "是/有/加粗/true/1" -> true, "否/无/不加粗/false/0" -> false.
std::optional<bool> ParseYesNo(const QString& text);
// Lower-case, without blanks, for comparing names typed by a teacher.
QString Plain(const QString& text);
// "未找到单元格 {target}", failed.
Outcome NoCell(const QString& expected, const QString& target);
// An alignment as a teacher writes it, in the names the readers say ("居中对齐" -> "居中").
QString AlignWanted(const QString& expected);
// A colour as a teacher writes it ("#ddebf7") in the form files store it ("DDEBF7").
QString ColorHex(const QString& text);

// What a shading or fill point asks: any ("有", also when empty), none ("无")
// or one colour; said with its noun ("底纹" -> "有底纹", "底纹 DDEBF7", "无底纹").
struct FillWant {
    std::optional<bool> any; // unset when a colour is asked
    QString color;
    QString noun;
    QString Expected() const;
    QString Found(const QString& fill) const; // fill: hex colour, empty for none
    bool Fits(const QString& fill) const;
};
FillWant ParseFillWant(const QString& expected, const QString& noun);

// A stretch of a paragraph's or a title's text and the value it shows.
struct TextPiece {
    QString text;
    QString value;
    bool fits = false;
};
// Every piece with text must fit: neighbouring runs that show the same value
// are one part; the found value names the first part that does not fit
// ("第2部分文字（“中间”）：楷体") when the text has more than one part.
Outcome AllPieces(const std::vector<TextPiece>& pieces, const QString& expected, const QString& noText);
// The start of a text to say which one is meant: "1946年，第一台电…".
QString Snippet(const QString& text, int length = 8);

class OfficeDoc
{
public:
    enum class Format { Word, Excel, Slides };
    virtual ~OfficeDoc() = default;
    Format format() const { return m_format; }
    // Opens and models the document; nullptr with the reason when it cannot.
    static std::unique_ptr<OfficeDoc> Open(const QString& path, QString* error);
    static std::unique_ptr<OfficeDoc> OpenBytes(const QByteArray& bytes, QString* error);

protected:
    explicit OfficeDoc(Format f) : m_format(f) {}

private:
    Format m_format;
};

// ---- the kind table ----------------------------------------------------------

using Reader = Outcome (*)(const OfficeDoc& doc, const QString& target, const QString& expected);

struct Kind {
    const char16_t* name;
    OfficeDoc::Format format;
    const char16_t* wording;
    Reader reader;
};

const Kind* FindKind(const QString& name);

// Each format's part of the kind table, defined beside its readers
// (WordChecks.cpp, ExcelChecks.cpp, SlideChecks.cpp).
const std::vector<Kind>& WordKinds();
const std::vector<Kind>& ExcelKinds();
const std::vector<Kind>& SlideKinds();

} // namespace OfficeCheck
