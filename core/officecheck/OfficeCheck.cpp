/*
 * Runs a question's check points against Office documents and turns each outcome into scored
 * results, or compares candidate files with reference files. ModelOf chooses the Word, Excel or
 * slide model from the folder of the package's main part and rejects a package whose reads hit a
 * bound. CheckFiles opens each named file once, runs every point through the kind table via Run,
 * and scales the points so they add up to the question's score. CheckAnswer builds on CheckFolder
 * and zeroes the score when CandidateChanged finds no file differing byte for byte from its
 * material copy. The small helpers give the format readers shared wording and matching rules.
 */
#include "officecheck/OfficeCheck.h"
#include "officecheck/ExcelDoc.h"
#include "officecheck/SlideDoc.h"
#include "officecheck/WordDoc.h"
#include "officecheck/OfficeUnits.h"

#include "RemoteFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace OfficeCheck {

using F = OfficeDoc::Format;

// Every kind a check point can name, in the order of the formats' parts.
const std::vector<Kind>& AllKinds()
{
    // Built once, on the first call, by joining the Word, Excel and slide parts in that order;
    // FindKind hands out pointers into this vector, so they stay valid for the rest of the
    // program.
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> all;
        for (const std::vector<Kind>* part : {&WordKinds(), &ExcelKinds(), &SlideKinds()})
            all.insert(all.end(), part->begin(), part->end());
        return all;
    }();
    return kinds;
}

// The name is trimmed and compared without case, and the first match wins, so a name repeated in a
// later part is never found; nullptr when nothing matches.
const Kind* FindKind(const QString& name)
{
    for (const Kind& k : AllKinds()) {
        if (name.trimmed().compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

QStringList KindNames()
{
    QStringList names;
    for (const Kind& k : AllKinds())
        names << QString::fromUtf16(k.name);
    return names;
}

Outcome Judge(bool pass, const QString& expected, const QString& found)
{
    return {pass ? Verdict::Pass : Verdict::Fail, expected, found};
}

Outcome CannotJudge(const QString& expected, const QString& why)
{
    return {Verdict::Cannot, expected, why};
}

// Every whitespace character is dropped, not only the ends: "Times New Roman" becomes
// "timesnewroman".
QString Plain(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c.toLower();
    }
    return out;
}

// The Plain form must equal a whole list entry, so "TRUE" gives true but "加粗倾斜" matches neither
// list and gives nullopt.
std::optional<bool> ParseYesNo(const QString& text)
{
    const QString t = Plain(text);
    static const QStringList no{QStringLiteral("否"), QStringLiteral("无"), QStringLiteral("不加粗"), QStringLiteral("不倾斜"),
                                QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"), QStringLiteral("没有"),
                                QStringLiteral("不显示"), QStringLiteral("无下划线")};
    static const QStringList yes{QStringLiteral("是"), QStringLiteral("有"), QStringLiteral("加粗"), QStringLiteral("倾斜"),
                                 QStringLiteral("true"), QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("显示"),
                                 QStringLiteral("下划线")};
    if (no.contains(t))
        return false;
    if (yes.contains(t))
        return true;
    return std::nullopt;
}

Outcome NoCell(const QString& expected, const QString& target)
{
    return Judge(false, expected, QStringLiteral("未找到单元格 %1").arg(target.trimmed()));
}

// Only the exact word "居中对齐" is renamed; any other alignment passes through trimmed.
QString AlignWanted(const QString& expected)
{
    const QString want = expected.trimmed();
    return want == QStringLiteral("居中对齐") ? QStringLiteral("居中") : want;
}

// Every '#' is removed, not just a leading one: " #ddebf7" becomes "DDEBF7".
QString ColorHex(const QString& text)
{
    return text.trimmed().remove(QLatin1Char('#')).toUpper();
}

// An empty requirement reads as "有", any fill; a yes/no word leaves color empty, and anything else
// leaves any unset and keeps the trimmed text as the colour, such as "浅蓝" or "#DDEBF7".
FillWant ParseFillWant(const QString& expected, const QString& noun)
{
    FillWant w;
    w.noun = noun;
    w.any = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    if (!w.any)
        w.color = expected.trimmed();
    return w;
}

// When ColorText returns the hex unchanged (it knows no name for it), the teacher's own wording is
// shown instead of the bare hex.
QString FillWant::Expected() const
{
    if (any)
        return (*any ? QStringLiteral("有") : QStringLiteral("无")) + noun;
    return QStringLiteral("%1 %2").arg(noun, Units::ColorText(ColorHex(color)) == ColorHex(color) ? color : Units::ColorText(ColorHex(color)));
}

QString FillWant::Found(const QString& fill) const
{
    return fill.isEmpty() ? QStringLiteral("无") + noun : QStringLiteral("%1 %2").arg(noun, Units::ColorText(fill));
}

// With any set only presence counts; with a colour the fill must exist and match either by
// ColorFits or by equal hex, so "#ddebf7" fits a stored "DDEBF7".
bool FillWant::Fits(const QString& fill) const
{
    if (any)
        return *any == !fill.isEmpty();
    return !fill.isEmpty() && (Units::ColorFits(fill, color) || ColorHex(fill) == ColorHex(color));
}

// Whitespace is collapsed before measuring, and "…" is added only when the text is cut.
QString Snippet(const QString& text, int length)
{
    const QString t = text.simplified();
    return t.size() > length ? t.left(length) + QStringLiteral("…") : t;
}

// Blank pieces are skipped, so whitespace runs never fail a check. Neighbours with equal value
// merge into one part, keeping the first piece's fits. Pieces "A" 宋体, " ", "B" 宋体, "C" 楷体 make two
// parts, and the second fails as "第2部分文字（“C”）：楷体". A pass reports the first part's value.
Outcome AllPieces(const std::vector<TextPiece>& pieces, const QString& expected, const QString& noText)
{
    std::vector<TextPiece> parts;
    for (const TextPiece& piece : pieces) {
        if (piece.text.trimmed().isEmpty())
            continue;
        if (!parts.empty() && parts.back().value == piece.value)
            parts.back().text += piece.text;
        else
            parts.push_back(piece);
    }
    if (parts.empty())
        return Judge(false, expected, noText);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].fits)
            continue;
        if (parts.size() == 1)
            return Judge(false, expected, parts[i].value);
        return Judge(false, expected, QStringLiteral("第%1部分文字（“%2”）：%3").arg(i + 1).arg(Snippet(parts[i].text), parts[i].value));
    }
    return Judge(true, expected, parts.front().value);
}

QString UnreadableMessage(const QString& fileName)
{
    return QStringLiteral("%1：文件无法读取，请先保存并关闭文档").arg(fileName);
}

QString StillOpenMessage(const QString& fileName)
{
    return QStringLiteral("%1 仍在 Office 中打开，检查的是最后一次保存的内容；请先保存。").arg(fileName);
}

// A lock file itself is never reported as open. Checks ".~lock.NAME#", then "~$" plus the name
// with 0, 1 or 2 leading characters cut: "report.docx" tries "~$report.docx", "~$eport.docx" and
// "~$port.docx"; cut < size keeps short names in range.
bool OpenInOfficeSuite(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QDir dir = info.dir();
    if (name.isEmpty() || IsLockFileName(name))
        return false;
    if (QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#'))))
        return true;
    for (int cut = 0; cut <= 2 && cut < name.size(); ++cut) {
        if (QFileInfo::exists(dir.filePath(QStringLiteral("~$") + name.mid(cut))))
            return true;
    }
    return false;
}

QString PointsText(const CheckResult& result)
{
    return QStringLiteral("%1/%2分").arg(Units::Num(result.got), Units::Num(result.worth));
}

QString VerdictText(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return QStringLiteral("通过");
    case Verdict::Fail:
        return QStringLiteral("未通过");
    case Verdict::Cannot:
        break;
    }
    return QStringLiteral("无法检查");
}

QString VerdictKey(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return QStringLiteral("pass");
    case Verdict::Fail:
        return QStringLiteral("fail");
    case Verdict::Cannot:
        break;
    }
    return QStringLiteral("cannot");
}

// The raw pointer is taken before package is moved into a loader, which leaves package empty; it
// is read only when a document came back.
std::unique_ptr<OfficeDoc> ModelOf(std::unique_ptr<Package> package, QString* error)
{
    const QString main = package->MainPart();
    const Package* read = package.get();
    std::unique_ptr<OfficeDoc> doc;
    if (main.startsWith(QLatin1String("word/")))
        doc = WordDoc::Load(std::move(package), error);
    else if (main.startsWith(QLatin1String("xl/")))
        doc = ExcelDoc::Load(std::move(package), error);
    else if (main.startsWith(QLatin1String("ppt/")))
        doc = SlideDoc::Load(std::move(package), error);
    else
        *error = QStringLiteral("not an Office document");
    // A part past a bound (even an optional one such as the styles) leaves the
    // model incomplete: such a file is not judged at all.
    if (doc && read->Exhausted()) {
        *error = QStringLiteral("document too large to check");
        return nullptr;
    }
    return doc;
}

// Lock-file names are turned away before any read.
std::unique_ptr<OfficeDoc> OfficeDoc::Open(const QString& path, QString* error)
{
    if (IsLockFileName(path)) {
        *error = QStringLiteral("lock file");
        return nullptr;
    }
    std::unique_ptr<Package> package = Package::OpenFile(path, error);
    return package ? ModelOf(std::move(package), error) : nullptr;
}

std::unique_ptr<OfficeDoc> OfficeDoc::OpenBytes(const QByteArray& bytes, QString* error)
{
    std::unique_ptr<Package> package = Package::OpenBytes(bytes, error);
    return package ? ModelOf(std::move(package), error) : nullptr;
}

namespace {

// The caption prefers the point's own, then the kind's wording, then the raw kind name. With no
// document, an unknown kind or a format mismatch, the verdict stays at its default, Cannot, and
// found says why.
CheckResult Run(const CheckPoint& point, const OfficeDoc* doc)
{
    CheckResult r;
    r.point = point;
    const Kind* kind = FindKind(point.kind);
    r.caption = !point.caption.isEmpty() ? point.caption
        : kind ? QString::fromUtf16(kind->wording) : point.kind;
    r.expected = point.expected;
    if (!doc) {
        r.found = QStringLiteral("无法检查");
        return r;
    }
    if (!kind || kind->format != doc->format()) {
        r.found = kind ? QStringLiteral("文件类型不符") : QStringLiteral("不支持的检查项");
        return r;
    }
    const Outcome o = kind->reader(*doc, point.target, point.expected);
    r.verdict = o.verdict;
    // A reader that leaves expected empty keeps the teacher's text.
    r.expected = o.expected.isEmpty() ? point.expected : o.expected;
    r.found = o.found;
    return r;
}

} // namespace


// Points are used as given, with no scaling to a question score.
CheckResult CheckOne(const CheckPoint& point, const QString& path)
{
    QString error;
    const std::unique_ptr<OfficeDoc> doc = OfficeDoc::Open(path, &error);
    CheckResult r = Run(point, doc.get());
    r.worth = point.points;
    r.got = r.verdict == Verdict::Pass ? point.points : 0;
    return r;
}

// Only the file's last path part counts; a name failing IsSafeLocalName gets no path, so
// CheckFiles reports that file unreadable.
CheckReport CheckFolder(const QList<CheckPoint>& points, const QString& folder, double score)
{
    QHash<QString, QString> paths;
    for (const CheckPoint& p : points) {
        const QString name = UrlFileName(p.file);
        if (IsSafeLocalName(name))
            paths.insert(name, QDir(folder).filePath(name));
    }
    return CheckFiles(points, paths, score);
}

CheckReport CheckFiles(const QList<CheckPoint>& points, const QHash<QString, QString>& paths, double score)
{
    CheckReport report;
    double total = 0;
    for (const CheckPoint& p : points)
        total += std::max(0.0, p.points);
    // Points 2, 3 and 5 total 10; with score 20 the factor is 2 and the rows are worth 4, 6 and
    // 10. A score of 0 or below keeps factor 1 and reports the total instead. Negative points
    // count as 0.
    const double factor = score > 0 && total > 0 ? score / total : 1.0;
    report.score = score > 0 ? score : total;
    QHash<QString, std::shared_ptr<OfficeDoc>> docs;
    QHash<QString, bool> tried;
    QStringList open;
    for (const CheckPoint& p : points) {
        const QString name = UrlFileName(p.file);
        // tried records failures too, so an unreadable file is opened once and gets one message;
        // its points run with a null document and come out Cannot.
        if (!tried.value(name)) {
            tried.insert(name, true);
            QString error;
            const QString path = paths.value(name);
            if (!path.isEmpty() && OpenInOfficeSuite(path))
                open << StillOpenMessage(name);
            std::shared_ptr<OfficeDoc> doc = path.isEmpty() ? nullptr : OfficeDoc::Open(path, &error);
            if (doc)
                docs.insert(name, doc);
            else
                report.messages << UnreadableMessage(name);
        }
        CheckResult r = Run(p, docs.value(name).get());
        r.worth = std::max(0.0, p.points) * factor;
        r.got = r.verdict == Verdict::Pass ? r.worth : 0;
        report.got += r.got;
        report.results << r;
    }
    // Still-open lines go first so CheckAnswer can find them at the front.
    report.messages = open + report.messages;
    return report;
}

// The candidate is opened first, so a bad candidate is reported as unreadable even when the
// reference is bad too.
QStringList CompareWithReference(const QString& referencePath, const QString& candidatePath)
{
    QString error;
    const std::unique_ptr<OfficeDoc> cand = OfficeDoc::Open(candidatePath, &error);
    if (!cand)
        return {UnreadableMessage(QFileInfo(candidatePath).fileName())};
    const std::unique_ptr<OfficeDoc> ref = OfficeDoc::Open(referencePath, &error);
    if (!ref)
        return {QStringLiteral("%1：参考答案无法读取").arg(QFileInfo(referencePath).fileName())};
    QStringList diffs;
    if (ref->format() != cand->format())
        diffs << QStringLiteral("%1：文件类型与参考答案不同").arg(QFileInfo(candidatePath).fileName());
    else if (ref->format() == F::Word)
        diffs = CompareWord(static_cast<const WordDoc&>(*ref), static_cast<const WordDoc&>(*cand));
    else if (ref->format() == F::Excel)
        diffs = CompareExcel(static_cast<const ExcelDoc&>(*ref), static_cast<const ExcelDoc&>(*cand));
    else
        diffs = CompareSlides(static_cast<const SlideDoc&>(*ref), static_cast<const SlideDoc&>(*cand));
    if (diffs.isEmpty())
        diffs << QStringLiteral("与参考答案一致");
    return diffs;
}

// A line gets the "name：" prefix unless it already starts with it, as the unreadable-file message
// does.
QStringList CompareFolders(const QStringList& fileNames, const QString& referenceFolder, const QString& candidateFolder)
{
    QStringList lines;
    for (const QString& file : fileNames) {
        const QString name = UrlFileName(file);
        if (!IsSafeLocalName(name) || IsLockFileName(name))
            continue;
        for (const QString& line : CompareWithReference(QDir(referenceFolder).filePath(name), QDir(candidateFolder).filePath(name)))
            lines << (line.startsWith(name + QStringLiteral("：")) ? line : name + QStringLiteral("：") + line);
    }
    return lines;
}

// Returns at the first differing file. A file missing on both sides counts as unchanged; present
// on one side only counts as a change.
bool CandidateChanged(const QStringList& fileNames, const QString& materialFolder, const QString& candidateFolder)
{
    for (const QString& file : fileNames) {
        const QString name = UrlFileName(file);
        if (!IsSafeLocalName(name) || IsLockFileName(name))
            continue;
        QFile material(QDir(materialFolder).filePath(name));
        QFile candidate(QDir(candidateFolder).filePath(name));
        const bool haveMaterial = material.open(QIODevice::ReadOnly);
        const bool haveCandidate = candidate.open(QIODevice::ReadOnly);
        if (haveMaterial != haveCandidate)
            return true;
        if (!haveMaterial)
            continue;
        // Equal sizes are checked first, so the chunked loop below ends on both files together.
        if (material.size() != candidate.size())
            return true;
        while (!material.atEnd()) {
            if (material.read(1 << 16) != candidate.read(1 << 16))
                return true;
        }
    }
    return false;
}

QString UntouchedMessage()
{
    return QStringLiteral("考生文件夹中的文件与素材相同，按未作答计 0 分");
}

CheckReport CheckAnswer(const QList<CheckPoint>& points, const QStringList& fileNames, const QString& materialFolder,
                        const QString& candidateFolder, double score, bool* answered)
{
    // The check runs even for an untouched folder, so verdicts and worth stay visible and only the
    // points earned are zeroed.
    CheckReport report = CheckFolder(points, candidateFolder, score);
    *answered = CandidateChanged(fileNames, materialFolder, candidateFolder);
    if (!*answered) {
        for (CheckResult& r : report.results)
            r.got = 0;
        report.got = 0;
        // Below the lines of files still open: an unsaved file is why the
        // folder looks untouched.
        qsizetype at = 0;
        // StillOpenMessage with an empty name, trimmed of its leading space, is the tail every
        // still-open line ends with; skipping those lines places the untouched message right after
        // them, since CheckFiles put them first.
        while (at < report.messages.size() && report.messages.at(at).endsWith(StillOpenMessage(QString()).trimmed()))
            ++at;
        report.messages.insert(at, UntouchedMessage());
    }
    return report;
}

} // namespace OfficeCheck
