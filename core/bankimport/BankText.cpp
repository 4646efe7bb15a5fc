// The plain-text formats teachers write by hand: GIFT and Aiken.

#include "BankFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace BankImport {

namespace {

QString place(const ReadOptions& options, int line)
{
    // For example, "quiz.gift 第42行": the file name followed by a 1-based line number.
    return QStringLiteral("%1 第%2行").arg(options.FileName).arg(line);
}

// UTF-8 text with an optional byte order mark, or else text a Chinese
// Windows editor saved in its own code page (GBK, read as its superset
// GB18030), which gets a warning. False with the problem when it is neither.
bool decodeText(const QByteArray& bytes, const ReadOptions& options, QString* text, ReadResult* result)
{
    // Stateless keeps no state between calls, so hasError reflects this buffer alone. The byte
    // order mark is stripped first so it never starts the first stem.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    *text = utf8.decode(body);
    if (!utf8.hasError())
        return true;
    // GB18030 is tried only when the Qt build provides that codec. Without it, any text that is
    // not UTF-8 fails.
    QStringDecoder gbk("GB18030", QStringDecoder::Flag::Stateless);
    if (gbk.isValid()) {
        *text = gbk.decode(body);
        if (!gbk.hasError()) {
            result->Problems.append(Problem{options.FileName, QStringLiteral("不是 UTF-8 文本，已按 GBK 编码读取"), true});
            return true;
        }
    }
    result->Problems.append(Problem{options.FileName, QStringLiteral("不是 UTF-8 或 GBK 文本")});
    return false;
}

QStringList splitLines(const QString& text)
{
    // Windows, old Mac and Unix line ends all become one break each, so line numbers count the
    // same way for all three. For example, a CR LF b CR c gives three lines.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

void unsupported(ReadResult* result, const ReadOptions& options, const QString& where, const QString& type)
{
    // With SkipUnsupported the problem is a warning and reading goes on. Without it, the problem
    // is an error that stops the import. In both cases the question is not added.
    result->Problems.append(Problem{where,
                                    options.SkipUnsupported ? QStringLiteral("不支持的题型 %1（已跳过）").arg(type)
                                                            : QStringLiteral("不支持的题型 %1").arg(type),
                                    options.SkipUnsupported});
}

// ---- GIFT --------------------------------------------------------------------

bool isSpecial(QChar c)
{
    // These are the characters that a GIFT backslash turns into themselves.
    return c == QLatin1Char('~') || c == QLatin1Char('=') || c == QLatin1Char('#') || c == QLatin1Char('{') || c == QLatin1Char('}')
        || c == QLatin1Char(':') || c == QLatin1Char('\\');
}

// The position of the first unescaped c at or after from, or -1.
qsizetype findUnescaped(const QString& s, QChar c, qsizetype from = 0)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        // A backslash skips the character after it, so an escaped one is never found. A backslash
        // as the very last character is treated as ordinary.
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size()) {
            ++i;
            continue;
        }
        if (s.at(i) == c)
            return i;
    }
    return -1;
}

QString unescapeGift(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // A backslash before a special character yields that character, a backslash before n yields a
    // line break, and any other backslash is kept as written. For example, a\{b becomes a{b.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(i + 1);
            if (isSpecial(n)) {
                out += n;
                ++i;
                continue;
            }
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The line (1-based, within the block) of a position in the block's text.
int lineAt(const QString& block, qsizetype pos)
{
    return int(block.left(pos).count(QLatin1Char('\n')));
}

// Text of a GIFT field in its format: [html] is reduced to plain text (its
// pictures come from the file's folder), the others are taken as written.
QString fieldText(QString raw, const QString& defaultFormat, QStringList* pictures)
{
    raw = raw.trimmed();
    QString format = defaultFormat;
    // A leading format tag overrides the default format and is removed before the text is read.
    static const QRegularExpression tag(QStringLiteral(R"(^\[(html|moodle|plain|markdown)\])"));
    const auto m = tag.match(raw);
    if (m.hasMatch()) {
        format = m.captured(1);
        raw = raw.mid(m.capturedLength()).trimmed();
    }
    // Only html text goes through PlainFromHtml, and only that path receives pictures. With a null
    // list, as for explanations and answers, no names are collected.
    if (format == QLatin1String("html"))
        return PlainFromHtml(unescapeGift(raw), pictures).trimmed();
    return unescapeGift(raw).trimmed();
}

// One answer of a GIFT answer set: its = or ~ mark, an optional weight and its text.
struct GiftAnswer
{
    bool Right = false;
    bool Weighted = false;
    double Weight = 0;
    QString Text;
};

void readGiftBlock(const QString& block, int firstLine, const QString& topic, const ReadOptions& options, ReadResult* result)
{
    const QString where = place(options, firstLine);
    QString text = block;
    // "::title::" is the question's name in the platform; the bank has none.
    if (text.startsWith(QLatin1String("::"))) {
        // The search starts at position 2, so the opening :: is not found again.
        const qsizetype end = text.indexOf(QLatin1String("::"), 2);
        if (end < 0) {
            result->Problems.append(Problem{where, QStringLiteral("题目名称缺少结尾的“::”")});
            return;
        }
        text = text.mid(end + 2);
    }
    // The number of characters the title took off. Adding it to positions in text maps them back
    // onto block for lineAt.
    const qsizetype prefix = block.size() - text.size();
    // A block with no answer set is the platform's description item, which carries no question.
    const qsizetype open = findUnescaped(text, QLatin1Char('{'));
    if (open < 0) {
        unsupported(result, options, where, QStringLiteral("description"));
        return;
    }
    const qsizetype close = findUnescaped(text, QLatin1Char('}'), open + 1);
    if (close < 0) {
        result->Problems.append(Problem{place(options, firstLine + lineAt(block, prefix + open)), QStringLiteral("缺少“}”")});
        return;
    }
    // A second unescaped { before the closing } would nest answer sets, and such a block is
    // refused.
    if (findUnescaped(text, QLatin1Char('{'), open + 1) >= 0 && findUnescaped(text, QLatin1Char('{'), open + 1) < close) {
        result->Problems.append(Problem{place(options, firstLine + lineAt(block, prefix + open)), QStringLiteral("“{”未转义（应写作“\\{”）")});
        return;
    }
    QString stemRaw = text.left(open);
    // Text after the answer set joins the stem after a blank of four underscores. For example,
    // "Paris is the {=capital ~port} of France." gives "Paris is the ____of France.".
    const QString after = text.mid(close + 1).trimmed();
    if (findUnescaped(after, QLatin1Char('{')) >= 0 || findUnescaped(after, QLatin1Char('}')) >= 0) {
        result->Problems.append(Problem{place(options, firstLine + lineAt(block, prefix + close + 1)), QStringLiteral("一道题只能有一组答案")});
        return;
    }
    // The missing-word form puts the answers inside the sentence.
    if (!after.isEmpty())
        stemRaw += QStringLiteral("____") + after;
    // The stem's format tag also becomes the default format for the explanation and for every
    // answer. Without a tag, moodle applies.
    QString format = QStringLiteral("moodle");
    static const QRegularExpression tag(QStringLiteral(R"(^\s*\[(html|moodle|plain|markdown)\])"));
    const auto tm = tag.match(stemRaw);
    if (tm.hasMatch())
        format = tm.captured(1);
    QStringList pictures;
    Question q;
    q.Place = where;
    q.Topic = topic;
    q.Stem = fieldText(stemRaw, format, &pictures);

    QString body = text.mid(open + 1, close - open - 1);
    // "####" starts the general feedback: the explanation.
    const qsizetype general = body.indexOf(QLatin1String("####"));
    if (general >= 0) {
        q.Explanation = fieldText(body.mid(general + 4), format, nullptr);
        body = body.left(general);
    }
    const QString trimmed = body.trimmed();
    // T, TRUE, F or FALSE, optionally followed by feedback after #, makes a judgement question. T
    // and TRUE give answer 0, and the others give answer 1.
    static const QRegularExpression trueFalse(QStringLiteral(R"(^(T|TRUE|F|FALSE)\s*(#.*)?$)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto tf = trueFalse.match(trimmed);
    if (tf.hasMatch()) {
        q.Type = QuestionType::Judge;
        q.Options = JudgeOptions();
        q.Answer = {tf.captured(1).startsWith(QLatin1Char('T')) ? 0 : 1};
    } else if (trimmed.isEmpty()) {
        unsupported(result, options, where, QStringLiteral("essay"));
        return;
    } else if (trimmed.startsWith(QLatin1Char('#'))) {
        unsupported(result, options, where, QStringLiteral("numerical"));
        return;
    } else {
        QList<GiftAnswer> answers;
        qsizetype i = 0;
        while (i < body.size() && body.at(i).isSpace())
            ++i;
        // Parsing starts at the first non-blank character, which must be a mark. For example, "x
        // ~a" is refused at the x.
        if (i < body.size() && body.at(i) != QLatin1Char('~') && body.at(i) != QLatin1Char('=')) {
            result->Problems.append(Problem{place(options, firstLine + lineAt(block, prefix + open + 1 + i)),
                                            QStringLiteral("答案应以“=”或“~”开头")});
            return;
        }
        while (i < body.size()) {
            GiftAnswer a;
            a.Right = body.at(i) == QLatin1Char('=');
            qsizetype end = i + 1;
            // An answer runs up to the next unescaped = or ~. A backslash jumps over the character
            // it escapes.
            while (end < body.size()) {
                if (body.at(end) == QLatin1Char('\\')) {
                    end += 2;
                    continue;
                }
                if (body.at(end) == QLatin1Char('~') || body.at(end) == QLatin1Char('='))
                    break;
                ++end;
            }
            // The two-step jump over a trailing backslash can pass the end, so end is clamped
            // before slicing.
            end = qMin(end, body.size());
            QString answer = body.mid(i + 1, end - i - 1);
            // A %n% right after the mark gives a weight, and negatives and decimals are allowed.
            // For example, ~%50%Paris reads weight 50 and text Paris.
            static const QRegularExpression weight(QStringLiteral(R"(^\s*%(-?\d+(?:\.\d+)?)%)"));
            const auto wm = weight.match(answer);
            if (wm.hasMatch()) {
                a.Weighted = true;
                a.Weight = wm.captured(1).toDouble();
                answer = answer.mid(wm.capturedLength());
            }
            const qsizetype feedback = findUnescaped(answer, QLatin1Char('#'));
            if (feedback >= 0)
                answer = answer.left(feedback);
            // An arrow marks a matching pair, so the whole question is refused as matching.
            if (answer.contains(QLatin1String("->"))) {
                unsupported(result, options, where, QStringLiteral("matching"));
                return;
            }
            a.Text = fieldText(answer, format, nullptr);
            answers << a;
            i = end;
        }
        bool anyWrongMark = false;
        bool weighted = false;
        for (const GiftAnswer& a : answers) {
            anyWrongMark = anyWrongMark || !a.Right;
            weighted = weighted || a.Weighted;
        }
        if (!anyWrongMark) {
            // Only "=" answers: what is typed in is compared with them.
            unsupported(result, options, where, QStringLiteral("shortanswer"));
            return;
        }
        int positive = 0;
        for (int k = 0; k < answers.size(); ++k) {
            const GiftAnswer& a = answers.at(k);
            q.Options << a.Text;
            // A weighted answer is right when its weight is above zero, whatever its mark. An
            // unweighted answer is right when its mark is =.
            const bool right = a.Weighted ? a.Weight > 0 : a.Right;
            if (right) {
                q.Answer << k;
                ++positive;
            }
        }
        // Weights make a question of several right answers, unless one takes all.
        const bool single = !weighted || (positive == 1 && answers.at(q.Answer.first()).Weight >= 100);
        // For example, {~%50%A ~%50%B ~%-100%C} gives answers 0 and 1 and a multiple-choice
        // question, while {~%100%A ~B} gives answer 0 alone and a single-choice question.
        q.Type = single ? QuestionType::Single : QuestionType::Multiple;
    }
    // The first picture name is loaded from the file's folder, and a second one drops the
    // question. A picture that fails to load also drops the question, with its error.
    for (const QString& name : std::as_const(pictures)) {
        if (!q.Image.IsEmpty()) {
            result->Problems.append(Problem{where, QStringLiteral("题干只能有一张图片")});
            return;
        }
        QString error;
        q.Image = PictureBeside(options.Folder, name, &error);
        if (!error.isEmpty()) {
            result->Problems.append(Problem{where, error});
            return;
        }
    }
    // Reached only when no problem was reported for this block.
    result->Questions << q;
}

} // namespace

ReadResult ReadGift(const QByteArray& bytes, const ReadOptions& options)
{
    ReadResult result;
    QString text;
    if (!decodeText(bytes, options, &text, &result))
        return result;
    const QStringList lines = splitLines(text);
    QString topic;
    QStringList block;
    int blockStart = 0;
    // A finished block is either a $CATEGORY spread over several lines, which sets the topic for
    // the questions after it, or exactly one question.
    const auto flush = [&] {
        if (block.isEmpty())
            return;
        const QString joined = block.join(QLatin1Char('\n'));
        block.clear();
        if (joined.trimmed().startsWith(QLatin1String("$CATEGORY:"))) {
            topic = TopicOfCategory(joined.trimmed().mid(10));
            return;
        }
        readGiftBlock(joined.trimmed(), blockStart, topic, options, &result);
    };
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        // Comment lines are dropped wherever they appear, even inside a block, and they do not end
        // it.
        if (line.trimmed().startsWith(QLatin1String("//")))
            continue;
        if (line.trimmed().isEmpty()) {
            flush();
            continue;
        }
        // Ends the block before it and sets the topic of every later question. For example,
        // "$CATEGORY: $course$/top/专题一" gives 专题一.
        if (line.trimmed().startsWith(QLatin1String("$CATEGORY:"))) {
            flush();
            topic = TopicOfCategory(line.trimmed().mid(10));
            continue;
        }
        if (block.isEmpty()) {
            // blockStart is the block's 1-based first line, which the lineAt offsets are added to.
            blockStart = n + 1;
            // Leading blank part of the first line is not text.
            block << line.trimmed();
        } else {
            block << line;
        }
    }
    flush();
    return result;
}

ReadResult ReadAiken(const QByteArray& bytes, const ReadOptions& options)
{
    ReadResult result;
    QString text;
    if (!decodeText(bytes, options, &text, &result))
        return result;
    // An option line is a capital letter, a dot or a closing parenthesis, then at least one blank.
    // For example, "B) Paris".
    static const QRegularExpression option(QStringLiteral(R"(^([A-Z])[.)]\s+(.*)$)"));
    static const QRegularExpression answerLine(QStringLiteral(R"(^ANSWER:\s*(.*)$)"));
    const QStringList lines = splitLines(text);
    Question q;
    int start = 0;
    bool inQuestion = false;
    const auto reset = [&] {
        q = Question();
        inQuestion = false;
    };
    // The first non-blank line opens a question and its stem. Lines before any option extend the
    // stem, options must follow in letter order, and an ANSWER: line closes the question.
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty()) {
            // A blank line inside a question before its ANSWER: line drops the question with an
            // error.
            if (inQuestion) {
                result.Problems.append(Problem{place(options, start), QStringLiteral("缺少“ANSWER:”行")});
                reset();
            }
            continue;
        }
        if (!inQuestion) {
            inQuestion = true;
            start = n + 1;
            q.Place = place(options, start);
            q.Stem = line;
            continue;
        }
        const auto am = answerLine.match(line);
        // Every ANSWER: outcome resets the state, so a bad answer loses only this question. More
        // than one parsed answer makes the question multiple choice.
        if (am.hasMatch()) {
            QString bad;
            if (q.Options.isEmpty()) {
                result.Problems.append(Problem{place(options, n + 1), QStringLiteral("“ANSWER:”之前没有选项")});
            } else if (am.captured(1).trimmed().isEmpty()) {
                result.Problems.append(Problem{place(options, n + 1), QStringLiteral("“ANSWER:”后没有答案")});
            } else if (!ParseAnswerLetters(am.captured(1), int(q.Options.size()), &q.Answer, &bad)) {
                result.Problems.append(Problem{place(options, n + 1), QStringLiteral("答案“%1”不在选项中").arg(bad)});
            } else {
                q.Type = q.Answer.size() > 1 ? QuestionType::Multiple : QuestionType::Single;
                result.Questions << q;
            }
            reset();
            continue;
        }
        const auto om = option.match(line);
        if (om.hasMatch()) {
            // The expected letter is the one for the current option count, so A comes first. A
            // wrong letter skips the rest of this question, and its ANSWER: line too when one
            // follows, so those lines are not read as a new question.
            const QString expected = OptionLetter(int(q.Options.size()));
            if (om.captured(1) != expected) {
                result.Problems.append(Problem{place(options, n + 1), QStringLiteral("选项字母应为“%1”").arg(expected)});
                // The rest of this question is skipped up to its answer line.
                while (n + 1 < lines.size() && !lines.at(n + 1).trimmed().isEmpty()
                       && !answerLine.match(lines.at(n + 1).trimmed()).hasMatch())
                    ++n;
                if (n + 1 < lines.size() && answerLine.match(lines.at(n + 1).trimmed()).hasMatch())
                    ++n;
                reset();
                continue;
            }
            q.Options << om.captured(2).trimmed();
            continue;
        }
        // A line that is neither an option nor an answer after options have started is an error.
        // The lines up to the next blank one are skipped.
        if (!q.Options.isEmpty()) {
            result.Problems.append(Problem{place(options, n + 1), QStringLiteral("应为选项（“%1. ”）或“ANSWER:”行").arg(OptionLetter(int(q.Options.size())))});
            while (n + 1 < lines.size() && !lines.at(n + 1).trimmed().isEmpty())
                ++n;
            reset();
            continue;
        }
        // A stem of several lines.
        q.Stem += QLatin1Char('\n') + line;
    }
    // A question still open at the end of the file never got its ANSWER: line.
    if (inQuestion)
        result.Problems.append(Problem{place(options, start), QStringLiteral("缺少“ANSWER:”行")});
    return result;
}

QString TopicOfCategory(QString path)
{
    // "$course$/top/专题一/第一节" is a path of categories; the last one names the paper.
    path = path.trimmed();
    // Root prefixes are stripped in list order. After that, a leading top category is dropped when
    // another one follows it.
    for (const char* root : {"$course$/", "$system$/", "$module$/", "$cat1$/", "$cat2$/", "$cat3$/", "$cat4$/"}) {
        if (path.startsWith(QLatin1String(root)))
            path = path.mid(int(qstrlen(root)));
    }
    // "//" stands for a "/" inside a name.
    path.replace(QLatin1String("//"), QString(QChar(0xE000)));
    // A placeholder character keeps each escaped slash out of the split and is turned back into a
    // slash in the kept name. For example, "top/A//B" gives "A/B".
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first() == QLatin1String("top") && parts.size() > 1)
        parts.removeFirst();
    // An empty path, or one made only of slashes, gives an empty topic.
    QString last = parts.isEmpty() ? QString() : parts.last();
    last.replace(QChar(0xE000), QLatin1Char('/'));
    return last.simplified();
}

Picture PictureBeside(const QString& folder, const QString& name, QString* error)
{
    // The picture keeps its name even on failure, so the error can name it. Data stays empty
    // whenever *error is set.
    Picture picture{name, QByteArray()};
    const QString clean = QDir::cleanPath(name);
    // Only relative names inside folder are accepted. Absolute paths, backslashes, colons, a
    // leading .. after cleaning, and names that cleaning changes (such as a/./b or " x") are
    // refused, and so is an empty folder.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || clean.startsWith(QLatin1String("..")) || clean != name.trimmed() || folder.isEmpty()) {
        *error = QStringLiteral("图片“%1”不在文件所在的文件夹内").arg(name);
        return picture;
    }
    QFile file(QDir(folder).filePath(clean));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("图片“%1”不存在").arg(name);
        return picture;
    }
    // The size is checked before reading, so a file over the limit is never loaded.
    if (file.size() > MaxPictureBytes) {
        *error = QStringLiteral("图片“%1”大于 %2 MB").arg(name).arg(MaxPictureBytes / 1024 / 1024);
        return picture;
    }
    picture.Data = file.readAll();
    return picture;
}

} // namespace BankImport
