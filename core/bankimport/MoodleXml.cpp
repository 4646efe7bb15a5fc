// The exchange format of the learning platform teachers use most: Moodle XML
// quizzes. Read without document type definitions or entities of its own.

#include "BankFormats.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace BankImport {

namespace {

// ---- HTML to plain text ------------------------------------------------------

QString decodeEntity(const QString& name)
{
    // Named references known here; any other name gives a null string, and the caller then keeps
    // the reference as written.
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))}, {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))}, {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("times"), QString(QChar(0xD7))}, {QStringLiteral("divide"), QString(QChar(0xF7))},
    };
    // Numeric references may be decimal or hex: "#65" and "#x41" both give "A".
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
        // No NUL, no surrogate halves, nothing beyond Unicode.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(name);
}

QString attributeValue(const QString& tag, const QString& attribute)
{
    // name="v", name='v' or name=v, any case.
    const QString lower = tag.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf(attribute, at)) >= 0) {
        const bool boundary = at == 0 || lower.at(at - 1).isSpace();
        qsizetype i = at + attribute.size();
        while (i < tag.size() && tag.at(i).isSpace())
            ++i;
        // A hit that is not a whole attribute name followed by '=' is passed over, and the search
        // resumes after it.
        if (!boundary || i >= tag.size() || tag.at(i) != QLatin1Char('=')) {
            at += attribute.size();
            continue;
        }
        ++i;
        while (i < tag.size() && tag.at(i).isSpace())
            ++i;
        if (i < tag.size() && (tag.at(i) == QLatin1Char('"') || tag.at(i) == QLatin1Char('\''))) {
            const qsizetype end = tag.indexOf(tag.at(i), i + 1);
            // A quote with no closing partner yields the rest of the tag.
            return tag.mid(i + 1, end < 0 ? -1 : end - i - 1);
        }
        qsizetype end = i;
        // An unquoted value ends at white space, '>' or '/'.
        while (end < tag.size() && !tag.at(end).isSpace() && tag.at(end) != QLatin1Char('>') && tag.at(end) != QLatin1Char('/'))
            ++end;
        return tag.mid(i, end - i);
    }
    return QString();
}

// Replaces each &name; or &#number; that decodeEntity knows; anything else, including a bare '&',
// is copied unchanged one character at a time.
QString decodeEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            // The name between '&' and ';' must be 1 to 9 characters long, so a far-off ';' is not
            // taken as the end of an entity.
            if (semi > i + 1 && semi - i <= 10) {
                const QString decoded = decodeEntity(text.mid(i + 1, semi - i - 1));
                if (!decoded.isNull() && !decoded.isEmpty()) {
                    out += decoded;
                    i = semi;
                    continue;
                }
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

namespace {

bool isHtmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// HTML's own rule: runs of ASCII white space are one space, none at the ends.
// A no-break space and an ideographic space are text and stay.
QString collapse(const QString& run)
{
    QString out;
    out.reserve(run.size());
    // space is set only once some text has been output, and a space is written only before the
    // next visible character, so " a \t b " becomes "a b".
    bool space = false;
    for (const QChar c : run) {
        if (isHtmlSpace(c)) {
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += QLatin1Char(' ');
        space = false;
        out += c;
    }
    return out;
}

} // namespace

QString PlainFromHtml(const QString& html, QStringList* pictures)
{
    // Text runs are decoded and gathered into run. A br ends a line, block tags end one only when
    // run has visible text, closing cells add a space, and img sources go to pictures when it is
    // given. Comments, script and style are dropped with their contents, and other tags are
    // removed without a trace.
    static const QStringList blocks{QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("li"), QStringLiteral("tr"),
                                    QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
                                    QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"),
                                    QStringLiteral("table"), QStringLiteral("pre"), QStringLiteral("blockquote")};
    QStringList lines;
    QString run; // text since the last break, white space collapsed at the break
    const auto breakLine = [&] {
        lines << collapse(run);
        run.clear();
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c != QLatin1Char('<')) {
            // Plain text up to the next '<' is decoded as one piece.
            const qsizetype next = html.indexOf(QLatin1Char('<'), i);
            const qsizetype end = next < 0 ? html.size() : next;
            run += decodeEntities(html.mid(i, end - i));
            i = end;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            // An unclosed comment swallows the rest of the input.
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        // A tag to its ">", quotes kept together.
        qsizetype j = i + 1;
        QChar quote;
        // The scan tracks quotes so a '>' inside an attribute value does not end the tag; without
        // a '>', the tag runs to the end of the input.
        while (j < html.size()) {
            const QChar t = html.at(j);
            if (!quote.isNull()) {
                if (t == quote)
                    quote = QChar();
            } else if (t == QLatin1Char('"') || t == QLatin1Char('\'')) {
                quote = t;
            } else if (t == QLatin1Char('>')) {
                break;
            }
            ++j;
        }
        const QString tag = html.mid(i + 1, j - i - 1);
        i = j + 1;
        QString name = tag.trimmed();
        const bool closing = name.startsWith(QLatin1Char('/'));
        if (closing)
            name = name.mid(1);
        // The name is the leading letters and digits, so "br/" gives br and "h1 class=x" gives h1.
        qsizetype k = 0;
        while (k < name.size() && name.at(k).isLetterOrNumber())
            ++k;
        name = name.left(k).toLower();
        if (name == QLatin1String("script") || name == QLatin1String("style")) {
            if (!closing) {
                // A case-insensitive search for the matching end tag; everything up to its '>' is
                // skipped, or the rest of the input when there is none.
                const qsizetype end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                const qsizetype gt = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
                i = gt < 0 ? html.size() : gt + 1;
            }
            continue;
        }
        if (name == QLatin1String("br")) {
            breakLine();
        } else if (name == QLatin1String("img") && !closing) {
            if (pictures)
                *pictures << decodeEntities(attributeValue(tag, QStringLiteral("src")));
        } else if (blocks.contains(name)) {
            // Nested blocks such as <div><p> therefore make one break, while each br always makes
            // one, so <br><br> leaves an empty line between.
            if (!collapse(run).isEmpty())
                breakLine();
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            // Adjacent table cells are kept apart by one space.
            if (closing)
                run += QLatin1Char(' ');
        }
    }
    breakLine();
    // No empty lines at either end; the ones between stay as the breaks made them.
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // No-break spaces survive collapse() as text and only here become plain spaces.
    return lines.join(QLatin1Char('\n')).replace(QChar(0xA0), QLatin1Char(' '));
}

QString HtmlFromPlain(const QString& text)
{
    // Spaces that HTML would fold away are written as no-break spaces; a tab
    // has no HTML form and becomes one too.
    QStringList lines;
    // Worked example: "a  b" gives "a &nbsp;b", because the second space follows a space.
    // PlainFromHtml turns that back into "a  b", since it does not fold the no-break space.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                // A space folds when it is the first or last character of the line or follows
                // another space or tab.
                const bool folds = c == QLatin1Char('\t') || i == 0 || i == line.size() - 1 || line.at(i - 1) == QLatin1Char(' ')
                    || line.at(i - 1) == QLatin1Char('\t');
                out += folds ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            } else if (c == QLatin1Char('&')) {
                out += QStringLiteral("&amp;");
            } else if (c == QLatin1Char('<')) {
                out += QStringLiteral("&lt;");
            } else if (c == QLatin1Char('>')) {
                out += QStringLiteral("&gt;");
            } else if (c == QChar(0xA0)) {
                out += QStringLiteral("&nbsp;");
            } else {
                out += c;
            }
        }
        lines << out;
    }
    // Lines are joined with br, which PlainFromHtml reads back as line breaks.
    return lines.join(QStringLiteral("<br>"));
}

namespace {

// ---- A small element tree, bounded ------------------------------------------

struct El
{
    QString Name;
    QXmlStreamAttributes Attrs;
    std::vector<El> Kids;
    QString Text;
    qint64 Line = 0;

    // Returns the first child with that name; later children with the same name are not reached.
    const El* Child(QStringView name) const
    {
        for (const El& k : Kids) {
            if (k.Name == name)
                return &k;
        }
        return nullptr;
    }
    // Moodle fields keep their text in a text child; without one, the child's own text is used,
    // and a missing child gives an empty string.
    QString ChildText(QStringView name) const
    {
        const El* k = Child(name);
        const El* t = k ? k->Child(u"text") : nullptr;
        return t ? t->Text : (k ? k->Text : QString());
    }
    QString Attr(const QString& name) const { return Attrs.value(name).toString(); }
};

// Limits on nesting and total element count; the depth check counts the root on the stack, and
// going past either limit ends parsing with an error.
constexpr int MaxDepth = 32;
constexpr qint64 MaxElements = 2000000;

bool parseTree(const QByteArray& bytes, El* root, QString* error)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    std::vector<El*> stack{root};
    qint64 elements = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Documents with a DTD are refused, and any entity reference the reader reports also stops
        // parsing, so no entity is ever expanded.
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("XML 不能带有文档类型定义（DTD）");
            return false;
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("XML 不能使用自定义实体");
            return false;
        case QXmlStreamReader::StartElement: {
            if (int(stack.size()) > MaxDepth || ++elements > MaxElements) {
                *error = QStringLiteral("XML 层次或元素过多");
                return false;
            }
            El* parent = stack.back();
            // Stack pointers stay valid because a parent's Kids grows only after its current last
            // child has been popped, so the vector never reallocates under an element still on the
            // stack.
            parent->Kids.push_back(El{xml.name().toString(), xml.attributes(), {}, QString(), xml.lineNumber()});
            stack.push_back(&parent->Kids.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // All character data of an element is joined, including white space between its
            // children.
            stack.back()->Text += xml.text();
            break;
        default:
            break;
        }
    }
    // Parse errors, such as a premature end, are reported with the reader's line number.
    if (xml.hasError()) {
        *error = QStringLiteral("XML 格式错误（第%1行）：%2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

// The text of a Moodle text field, with its pictures from the <file>
// elements beside it: @@PLUGINFILE@@/name refers to one of them.
bool fieldText(const El* field, QString* text, QList<Picture>* pictures, QString* error)
{
    // A missing field is empty text, not an error.
    if (!field) {
        text->clear();
        return true;
    }
    const El* t = field->Child(u"text");
    const QString raw = t ? t->Text : QString();
    const QString format = field->Attr(QStringLiteral("format"));
    QStringList sources;
    *text = (format == QLatin1String("html") || format.isEmpty() ? PlainFromHtml(raw, &sources) : raw).trimmed();
    for (const QString& src : std::as_const(sources)) {
        static const QString plugin = QStringLiteral("@@PLUGINFILE@@/");
        // Every picture must be embedded in the file; an outside source fails the whole field.
        if (!src.startsWith(plugin)) {
            *error = QStringLiteral("图片“%1”不在文件中").arg(src);
            return false;
        }
        const QString name = QUrl::fromPercentEncoding(src.mid(plugin.size()).toUtf8());
        const El* found = nullptr;
        for (const El& k : field->Kids) {
            if (k.Name == QLatin1String("file")) {
                const QString path = k.Attr(QStringLiteral("path"));
                // A file's full name is its path without the leading '/' plus its name, so path
                // "/img/" and name "a.png" give "img/a.png". The source may match that or the bare
                // name, and the last matching file wins.
                const QString full = (path.isEmpty() || path == QLatin1String("/") ? QString() : path.mid(1)) + k.Attr(QStringLiteral("name"));
                if (full == name || k.Attr(QStringLiteral("name")) == name)
                    found = &k;
            }
        }
        if (!found) {
            *error = QStringLiteral("图片“%1”不存在").arg(name);
            return false;
        }
        QByteArray base64 = found->Text.toLatin1();
        // Line breaks and spaces inside the base64 are removed before a strict decode; bad data or
        // an empty result fails the field.
        base64 = base64.simplified().replace(' ', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty()) {
            *error = QStringLiteral("图片“%1”的 base64 数据有误").arg(name);
            return false;
        }
        // Pictures are appended in the order their img tags appear.
        pictures->append(Picture{name, decoded.decoded});
    }
    return true;
}

} // namespace

ReadResult ReadMoodleXml(const QByteArray& bytes, const ReadOptions& options)
{
    ReadResult result;
    El root;
    QString error;
    if (!parseTree(bytes, &root, &error)) {
        result.Problems.append(Problem{options.FileName, error});
        return result;
    }
    // Only the first quiz element under the document root is read.
    const El* quiz = root.Child(u"quiz");
    if (!quiz) {
        result.Problems.append(Problem{options.FileName, QStringLiteral("不是 Moodle XML 题库（缺少 <quiz>）")});
        return result;
    }
    QString topic;
    int number = 0;
    for (const El& question : quiz->Kids) {
        if (question.Name != QLatin1String("question"))
            continue;
        const QString type = question.Attr(QStringLiteral("type"));
        // A category entry sets the topic for each question after it until the next category, and
        // it does not count toward question numbers.
        if (type == QLatin1String("category")) {
            topic = TopicOfCategory(question.ChildText(u"category"));
            continue;
        }
        // Numbering counts each non-category question, including skipped ones, so places match
        // positions in the file.
        const QString where = QStringLiteral("%1 第%2题").arg(options.FileName).arg(++number);
        const auto fail = [&](const QString& text) { result.Problems.append(Problem{where, text}); };
        if (type != QLatin1String("multichoice") && type != QLatin1String("truefalse")) {
            // The third field carries options.SkipUnsupported along with the problem.
            result.Problems.append(Problem{where,
                                           options.SkipUnsupported ? QStringLiteral("不支持的题型 %1（已跳过）").arg(type)
                                                                   : QStringLiteral("不支持的题型 %1").arg(type),
                                           options.SkipUnsupported});
            continue;
        }
        Question q;
        q.Place = where;
        q.Topic = topic;
        QList<Picture> pictures;
        if (!fieldText(question.Child(u"questiontext"), &q.Stem, &pictures, &error)) {
            fail(error);
            continue;
        }
        // The stem may embed at most one picture, which becomes q.Image.
        if (pictures.size() > 1) {
            fail(QStringLiteral("题干只能有一张图片"));
            continue;
        }
        if (!pictures.isEmpty())
            q.Image = pictures.first();
        QList<Picture> none;
        // The explanation must have no pictures; a picture there fails the question even though
        // the field parsed.
        if (!fieldText(question.Child(u"generalfeedback"), &q.Explanation, &none, &error) || !none.isEmpty()) {
            fail(error.isEmpty() ? QStringLiteral("解析中的图片无法导入") : error);
            continue;
        }
        bool ok = true;
        // An empty or absent defaultgrade leaves q.Score at its default; any parsable number is
        // taken.
        const QString grade = question.ChildText(u"defaultgrade").trimmed();
        if (!grade.isEmpty()) {
            q.Score = grade.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("分值“%1”不是数字").arg(grade));
                continue;
            }
        }
        QList<double> fractions;
        QStringList texts;
        // ok is shared with the grade check above; a failure inside this loop clears it, so the
        // question is skipped below.
        for (const El& answer : question.Kids) {
            if (answer.Name != QLatin1String("answer"))
                continue;
            QString text;
            QList<Picture> answerPictures;
            if (!fieldText(&answer, &text, &answerPictures, &error)) {
                fail(error);
                ok = false;
                break;
            }
            if (!answerPictures.isEmpty()) {
                fail(QStringLiteral("选项%1中的图片无法导入").arg(OptionLetter(qMin(int(texts.size()), 25))));
                ok = false;
                break;
            }
            // A missing fraction attribute reads as an empty string, which does not parse and
            // fails the question.
            const double fraction = answer.Attr(QStringLiteral("fraction")).toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("答案的 fraction“%1”不是数字").arg(answer.Attr(QStringLiteral("fraction"))));
                break;
            }
            texts << text;
            fractions << fraction;
        }
        if (!ok)
            continue;
        if (type == QLatin1String("truefalse")) {
            q.Type = QuestionType::Judge;
            q.Options = JudgeOptions();
            // Only answers with a positive fraction count. Their text, in any case, must be true
            // or false, which map to option 0 or 1; any other text is marked -1 and rejects the
            // question.
            for (int k = 0; k < texts.size(); ++k) {
                const QString t = texts.at(k).trimmed().toLower();
                if (fractions.at(k) > 0)
                    q.Answer << (t == QLatin1String("true") ? 0 : t == QLatin1String("false") ? 1 : -1);
            }
            if (q.Answer.contains(-1)) {
                fail(QStringLiteral("判断题的答案只能是 true 或 false"));
                continue;
            }
        } else {
            const QString single = question.ChildText(u"single").trimmed().toLower();
            // Only single set to false or 0 makes a multiple-answer question; an absent or any
            // other value means single.
            q.Type = single == QLatin1String("false") || single == QLatin1String("0") ? QuestionType::Multiple : QuestionType::Single;
            q.Options = texts;
            // Each answer with a positive fraction is correct, so fractions 50, 50, 0 and -50 give
            // answers {0, 1}.
            for (int k = 0; k < fractions.size(); ++k) {
                if (fractions.at(k) > 0)
                    q.Answer << k;
            }
        }
        result.Questions << q;
    }
    return result;
}

} // namespace BankImport
