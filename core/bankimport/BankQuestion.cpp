/*
 * Holds the rules shared by question readers and writers: type names and default scores, answer
 * letters, the stored form of options, the checks a question must pass, and the naming of picture
 * files. Validate returns the faults of one question. CheckQuestions applies Validate to a list,
 * adds topic checks and places each problem by the question's Place. OptionsText and SplitOptions
 * form a pair for the stored option text. SafePictureName gives the file names the export uses for
 * embedded and written pictures.
 */
#include "BankQuestion.h"

#include "RemoteFiles.h"
#include "SafeText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace BankImport {

namespace {

// Control characters are no text, and the exchange files (XML) cannot carry them.
bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
    });
}

} // namespace

QString Problem::Message() const
{
    // Place "题库中的第 3 题" with text "题干为空" gives "题库中的第 3 题：题干为空"; a problem without a place is its
    // text alone.
    return Place.isEmpty() ? Text : Place + QStringLiteral("：") + Text;
}

bool ReadResult::HasErrors() const
{
    // Warnings never count; a single non-warning problem makes the result fail.
    for (const Problem& p : Problems) {
        if (!p.Warning)
            return true;
    }
    return false;
}

QString TypeName(QuestionType type)
{
    switch (type) {
    case QuestionType::Single:
        return QStringLiteral("单选");
    case QuestionType::Multiple:
        return QStringLiteral("多选");
    case QuestionType::Judge:
        return QStringLiteral("判断");
    }
    // Any value outside the three types yields an empty name.
    return QString();
}

bool ParseTypeName(const QString& text, QuestionType* type)
{
    const QString t = text.trimmed();
    for (QuestionType k : {QuestionType::Single, QuestionType::Multiple, QuestionType::Judge}) {
        // Both "单选" and "单选题" are accepted, with surrounding white space trimmed.
        if (t == TypeName(k) || t == TypeName(k) + QStringLiteral("题")) {
            *type = k;
            return true;
        }
    }
    return false;
}

double DefaultScore(QuestionType type)
{
    return type == QuestionType::Multiple ? 4 : 2;
}

QString OptionLetter(int index)
{
    // No range check: 0 is "A" and 25 is "Z".
    return QString(QChar(QLatin1Char('A').unicode() + index));
}

QString AnswerText(const QList<int>& answer)
{
    QStringList letters;
    for (int i : answer)
        letters << OptionLetter(i);
    // {0, 2} becomes "A|C".
    return letters.join(QLatin1Char('|'));
}

bool ParseAnswerLetters(const QString& text, int optionCount, QList<int>* answer, QString* bad)
{
    // "A", "AC", "A|C", "A,C", "A、C", "a c": letters, any of these between.
    answer->clear();
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('|') || c == QLatin1Char(',') || c == QChar(0xFF0C) || c == QChar(0x3001))
            continue;
        const QChar u = c.toUpper();
        // A non-letter is reported as written; a letter past the options is reported in upper
        // case, so with four options "ae" fails on "E".
        if (u < QLatin1Char('A') || u > QLatin1Char('Z')) {
            *bad = QString(c);
            return false;
        }
        const int index = u.unicode() - 'A';
        if (index >= optionCount) {
            *bad = QString(u);
            return false;
        }
        // Repeated letters count once and the result is sorted, so "ca" and "A,C" both give {0,
        // 2}. Text with no letters gives an empty answer and true, which Validate then reports.
        if (!answer->contains(index))
            answer->append(index);
    }
    std::sort(answer->begin(), answer->end());
    return true;
}

QStringList JudgeOptions()
{
    return {QStringLiteral("正确"), QStringLiteral("错误")};
}

QString OptionsText(const QStringList& options)
{
    QStringList stored;
    for (QString o : options)
        stored << o.replace(QLatin1Char('|'), QStringLiteral("#&#"));
    return stored.join(QLatin1Char('|'));
}

QStringList SplitOptions(const QString& stored)
{
    // An empty stored value means no options at all, not one empty option.
    if (stored.isEmpty())
        return {};
    QStringList options = stored.split(QLatin1Char('|'));
    for (QString& o : options)
        o.replace(QStringLiteral("#&#"), QStringLiteral("|"));
    return options;
}

QStringList Validate(const Question& q)
{
    QStringList errors;
    const auto representable = [&](const QString& text, const QString& what) {
        if (!IsRepresentableText(text))
            errors << QStringLiteral("%1含有数据库无法保存的字符").arg(what);
        else if (hasControlCharacters(text))
            errors << QStringLiteral("%1含有控制字符").arg(what);
        if (text.size() > MaxTextLength)
            errors << QStringLiteral("%1超过 %2 字").arg(what).arg(MaxTextLength);
    };
    if (q.Stem.trimmed().isEmpty())
        errors << QStringLiteral("题干为空");
    representable(q.Stem, QStringLiteral("题干"));
    representable(q.Explanation, QStringLiteral("解析"));
    if (q.Type == QuestionType::Judge) {
        if (q.Options != JudgeOptions())
            errors << QStringLiteral("判断题的选项只能是“正确”“错误”");
    } else {
        if (q.Options.size() < 2)
            errors << QStringLiteral("至少需要两个选项");
        if (q.Options.size() > MaxOptions)
            errors << QStringLiteral("选项多于 %1 个").arg(MaxOptions);
    }
    for (int i = 0; i < q.Options.size(); ++i) {
        // Letters are capped at Z, so a list longer than 26 still gets a printable label.
        const QString what = QStringLiteral("选项%1").arg(OptionLetter(qMin(i, 25)));
        if (q.Options.at(i).trimmed().isEmpty())
            errors << QStringLiteral("%1为空").arg(what);
        else if (q.Options.at(i).contains(QStringLiteral("#&#")))
            errors << QStringLiteral("%1含有保留的“#&#”").arg(what);
        representable(q.Options.at(i), what);
    }
    for (int a : q.Answer) {
        if (a < 0 || a >= q.Options.size())
            errors << QStringLiteral("答案“%1”不在选项中").arg(a >= 0 && a < 26 ? OptionLetter(a) : QString::number(a));
    }
    // Judge and single questions need exactly one answer; multiple-choice questions need at least
    // one.
    if (q.Answer.isEmpty())
        errors << QStringLiteral("没有正确答案");
    else if (q.Type != QuestionType::Multiple && q.Answer.size() != 1)
        errors << QStringLiteral("%1题只能有一个正确答案").arg(TypeName(q.Type));
    if (!std::isfinite(q.Score) || q.Score < 0 || q.Score > 1000)
        errors << QStringLiteral("分值无效");
    // A picture with a name but no bytes is one that could not be found.
    if (!q.Image.IsEmpty()) {
        if (q.Image.Data.isEmpty()) {
            errors << QStringLiteral("图片“%1”不存在").arg(q.Image.Name);
        } else if (q.Image.Data.size() > MaxPictureBytes) {
            errors << QStringLiteral("图片“%1”大于 %2 MB").arg(q.Image.Name).arg(MaxPictureBytes / 1024 / 1024);
        } else {
            QByteArray bytes = q.Image.Data;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // A picture that claims a huge canvas is refused before it is decoded.
            const QSize size = reader.size();
            // size() reads only the header. The product is taken in 64 bits, so a claimed 100000
            // by 100000 canvas cannot overflow before the 40-million-pixel limit is checked.
            if (size.isValid() && qint64(size.width()) * size.height() > 40ll * 1000 * 1000)
                errors << QStringLiteral("图片“%1”尺寸过大").arg(q.Image.Name);
            else if (reader.read().isNull())
                errors << QStringLiteral("图片“%1”无法解码").arg(q.Image.Name);
        }
    }
    return errors;
}

QList<Problem> CheckQuestions(const QList<Question>& questions)
{
    QList<Problem> problems;
    for (const Question& q : questions) {
        for (const QString& e : Validate(q))
            problems.append(Problem{q.Place, e});
        // Topic checks come on top of Validate: a topic is required, bounded by the paper name
        // length and, unlike other text, may not contain a line break.
        if (q.Topic.trimmed().isEmpty())
            problems.append(Problem{q.Place, QStringLiteral("没有专题")});
        else if (q.Topic.size() > MaxPaperName)
            problems.append(Problem{q.Place, QStringLiteral("专题名称超过 %1 字").arg(MaxPaperName)});
        else if (!IsRepresentableText(q.Topic) || hasControlCharacters(q.Topic) || q.Topic.contains(QLatin1Char('\n')))
            problems.append(Problem{q.Place, QStringLiteral("专题名称含有数据库无法保存的字符")});
    }
    return problems;
}

QString DuplicateKey(const QString& stem, const QStringList& options)
{
    QStringList parts{stem.simplified()};
    for (const QString& o : options)
        parts << o.simplified();
    // Parts are joined by character 0x1F, a control character Validate refuses in stems and
    // options. Each part is folded with simplified, so spacing differences do not hide a
    // duplicate.
    return parts.join(QChar(0x1F));
}

void AssignTopics(QList<Question>* questions, const QString& paper, const QString& fallback)
{
    for (Question& q : *questions) {
        // A question with its own topic keeps it; otherwise it takes the paper name, or the
        // fallback when the paper is blank.
        if (q.Topic.trimmed().isEmpty())
            q.Topic = paper.trimmed().isEmpty() ? fallback : paper;
        q.Topic = q.Topic.simplified();
    }
}

QString SafePictureName(const QString& name)
{
    QString base = name;
    // Only the last path segment survives, with either slash style: "..\\img\\图 1.PNG" becomes
    // "图_1.png".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    const QFileInfo info(base);
    QString stem = info.completeBaseName();
    QString suffix = info.suffix().toLower();
    QString safeStem;
    for (const QChar c : stem) {
        const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
        // Surrogate halves become '_' too, so a character outside the basic plane turns into "__".
        safeStem += keep && !c.isSurrogate() ? c : QChar(QLatin1Char('_'));
    }
    static const QRegularExpression extension(QStringLiteral("^[a-z0-9]{1,5}$"));
    // Extensions that are not 1 to 5 lowercase letters or digits are dropped.
    if (!extension.match(suffix).hasMatch())
        suffix.clear();
    safeStem = safeStem.left(60);
    // A stem made only of underscores carries nothing of the name, so it becomes "picture".
    if (safeStem.isEmpty() || safeStem.count(QLatin1Char('_')) == safeStem.size())
        safeStem = QStringLiteral("picture");
    const QString safe = suffix.isEmpty() ? safeStem : safeStem + QLatin1Char('.') + suffix;
    // The rule local copies of downloads follow holds as well.
    return IsSafeLocalName(safe) ? safe : QStringLiteral("picture");
}

} // namespace BankImport
