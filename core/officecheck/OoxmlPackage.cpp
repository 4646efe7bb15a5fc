#include "officecheck/OoxmlPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <zip.h>

#include <QSet>

#include <cstring>

namespace OfficeCheck {

namespace {

Ns NsOf(QStringView uri)
{
    struct Known { const char16_t* uri; Ns ns; };
    static const Known known[] = {
        {u"http://schemas.openxmlformats.org/wordprocessingml/2006/main", Ns::W},
        {u"http://purl.oclc.org/ooxml/wordprocessingml/main", Ns::W},
        {u"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
        {u"http://purl.oclc.org/ooxml/drawingml/main", Ns::A},
        {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
        {u"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::R},
        {u"http://schemas.openxmlformats.org/presentationml/2006/main", Ns::P},
        {u"http://purl.oclc.org/ooxml/presentationml/main", Ns::P},
        {u"http://schemas.openxmlformats.org/spreadsheetml/2006/main", Ns::S},
        {u"http://purl.oclc.org/ooxml/spreadsheetml/main", Ns::S},
        {u"http://schemas.openxmlformats.org/drawingml/2006/chart", Ns::C},
        {u"http://purl.oclc.org/ooxml/drawingml/chart", Ns::C},
        {u"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::Mc},
        {u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Ns::Wp},
        {u"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", Ns::Wp},
        {u"http://schemas.openxmlformats.org/drawingml/2006/picture", Ns::Pic},
        {u"http://purl.oclc.org/ooxml/drawingml/picture", Ns::Pic},
        {u"http://schemas.openxmlformats.org/package/2006/relationships", Ns::Rel},
        {u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", Ns::Xdr},
        {u"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing", Ns::Xdr},
        {u"http://schemas.microsoft.com/office/powerpoint/2010/main", Ns::P14},
        {u"http://schemas.microsoft.com/office/powerpoint/2012/main", Ns::P15},
        {u"urn:schemas-microsoft-com:vml", Ns::V},
    };
    if (uri.isEmpty())
        return Ns::Other;
    for (const Known& k : known) {
        if (uri == QStringView(k.uri))
            return k.ns;
    }
    return Ns::Other;
}

} // namespace

QString XNode::Attr(QStringView local) const
{
    for (const XAttr& a : attrs) {
        if (a.name == local)
            return a.value;
    }
    return {};
}

bool XNode::HasAttr(QStringView local) const
{
    for (const XAttr& a : attrs) {
        if (a.name == local)
            return true;
    }
    return false;
}

const XNode* XNode::Child(Ns n, QStringView local) const
{
    for (const XNode& k : kids) {
        if (k.Is(n, local))
            return &k;
    }
    return nullptr;
}

std::vector<const XNode*> XNode::Children(Ns n, QStringView local) const
{
    std::vector<const XNode*> out;
    for (const XNode& k : kids) {
        if (k.Is(n, local))
            out.push_back(&k);
    }
    return out;
}

const XNode* XNode::Find(Ns n, QStringView local) const
{
    for (const XNode& k : kids) {
        if (k.Is(n, local))
            return &k;
        if (const XNode* f = k.Find(n, local))
            return f;
    }
    return nullptr;
}

void XNode::FindAll(Ns n, QStringView local, std::vector<const XNode*>* out) const
{
    for (const XNode& k : kids) {
        if (k.Is(n, local))
            out->push_back(&k);
        k.FindAll(n, local, out);
    }
}

QString XNode::TextOf(Ns n, QStringView local) const
{
    std::vector<const XNode*> found;
    FindAll(n, local, &found);
    QString text;
    for (const XNode* f : found)
        text += f->text;
    return text;
}

namespace {

// Element and attribute names repeat thousands of times: one shared copy of
// each, found through a hash so a file of many distinct names stays linear.
class Names
{
public:
    QString Intern(QStringView name)
    {
        // Most names repeat the one just seen (runs of w:r, w:t ...).
        if (name == m_last)
            return m_last;
        QString key = name.toString();
        const auto it = m_names.constFind(key);
        m_last = it == m_names.constEnd() ? *m_names.insert(key) : *it;
        return m_last;
    }
    Ns NsFor(QStringView uri)
    {
        if (uri == m_lastUri)
            return m_lastNs;
        QString key = uri.toString();
        auto it = m_uris.constFind(key);
        if (it == m_uris.constEnd())
            it = m_uris.insert(key, NsOf(uri));
        m_lastUri = it.key();
        m_lastNs = it.value();
        return m_lastNs;
    }

private:
    QSet<QString> m_names;
    QString m_last;
    QHash<QString, Ns> m_uris;
    QString m_lastUri;
    Ns m_lastNs = Ns::Other;
};

// Counts the attributes (and namespace declarations) of each tag before the
// XML reader sees the part: the reader's own work grows with the square of
// one element's attributes, so a hostile part is refused before it starts.
bool AttributesWithinBound(const QByteArray& bytes, int bound)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    auto skipPast = [&](const char* marker, std::size_t length) {
        const QByteArrayView rest(p, end - p);
        const qsizetype at = rest.indexOf(QByteArrayView(marker, static_cast<qsizetype>(length)));
        p = at < 0 ? end : p + at + static_cast<qsizetype>(length);
    };
    while (p < end) {
        const char* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!open)
            break;
        p = open + 1;
        const QByteArrayView rest(p, end - p);
        if (rest.startsWith("!--")) {
            skipPast("-->", 3);
            continue;
        }
        if (rest.startsWith("![CDATA[")) {
            skipPast("]]>", 3);
            continue;
        }
        if (rest.startsWith("?")) {
            skipPast("?>", 2);
            continue;
        }
        int count = 0;
        while (p < end && *p != '>') {
            if (*p == '"' || *p == '\'') {
                const char quote = *p++;
                const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
                p = close ? close + 1 : end;
                continue;
            }
            if (*p == '=' && ++count > bound)
                return false;
            ++p;
        }
    }
    return true;
}

// The namespaces whose content the readers understand: an mc:Choice that
// requires only these is taken, otherwise its Fallback.
bool Understood(Ns ns)
{
    return ns != Ns::Other && ns != Ns::Mc;
}

} // namespace

XmlBudget::XmlBudget()
    : elements(MaxElements), textChars(MaxTextChars)
{
}

bool ParseXml(const QByteArray& bytes, XNode* root, QString* error)
{
    XmlBudget budget;
    return ParseXml(bytes, root, &budget, error);
}

bool ParseXml(const QByteArray& bytes, XNode* root, XmlBudget* budget, QString* error)
{
    *root = XNode{};
    if (!AttributesWithinBound(bytes, XmlBudget::MaxAttributes)) {
        budget->exhausted = true;
        *error = QStringLiteral("too many attributes on one element");
        return false;
    }
    Names names;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    // What each open element is: a node of the tree, or a wrapper of
    // markup compatibility whose chosen content joins the nearest node.
    enum class Frame : unsigned char { Node, Alternate, Chosen };
    struct Open {
        Frame frame;
        XNode* node;         // the node content goes into
        bool chosen = false; // an Alternate whose Choice or Fallback was taken
    };
    std::vector<Open> stack{{Frame::Node, root}};
    // In-scope prefix declarations, for the prefixes mc:Choice names.
    struct Decl { std::size_t depth; QString prefix; QString uri; };
    std::vector<Decl> decls;
    auto requiresUnderstood = [&](const QString& requires) {
        for (const QString& prefix : requires.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Ns ns = Ns::Other;
            for (auto d = decls.crbegin(); d != decls.crend(); ++d) {
                if (d->prefix == prefix) {
                    ns = NsOf(d->uri);
                    break;
                }
            }
            if (!Understood(ns))
                return false;
        }
        return true;
    };
    auto refuse = [&](const QString& why) {
        budget->exhausted = true;
        *error = why;
        return false;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("document type declarations are not accepted");
            return false;
        case QXmlStreamReader::StartElement: {
            if (stack.size() > static_cast<std::size_t>(XmlBudget::MaxDepth))
                return refuse(QStringLiteral("XML nested too deep"));
            if (--budget->elements < 0)
                return refuse(QStringLiteral("too many XML elements"));
            const QXmlStreamNamespaceDeclarations ns = xml.namespaceDeclarations();
            if (xml.attributes().size() + ns.size() > XmlBudget::MaxAttributes)
                return refuse(QStringLiteral("too many attributes on one element"));
            for (const QXmlStreamNamespaceDeclaration& d : ns)
                decls.push_back({stack.size(), d.prefix().toString(), d.namespaceUri().toString()});
            Open& top = stack.back();
            const Ns elementNs = names.NsFor(xml.namespaceUri());
            if (top.frame == Frame::Alternate) {
                // Only the first Choice the readers understand, else the
                // Fallback; the rest is skipped unread.
                const bool choice = elementNs == Ns::Mc && xml.name() == QLatin1String("Choice");
                const bool fallback = elementNs == Ns::Mc && xml.name() == QLatin1String("Fallback");
                const bool take = !top.chosen
                    && ((choice && requiresUnderstood(xml.attributes().value(QLatin1String("Requires")).toString())) || fallback);
                if (!take) {
                    while (!decls.empty() && decls.back().depth >= stack.size())
                        decls.pop_back();
                    xml.skipCurrentElement();
                    break;
                }
                top.chosen = true;
                stack.push_back({Frame::Chosen, top.node});
                break;
            }
            if (elementNs == Ns::Mc && xml.name() == QLatin1String("AlternateContent")) {
                stack.push_back({Frame::Alternate, top.node});
                break;
            }
            XNode* parent = top.node;
            parent->kids.emplace_back();
            XNode& node = parent->kids.back();
            node.ns = elementNs;
            node.name = names.Intern(xml.name());
            const QXmlStreamAttributes attrs = xml.attributes();
            node.attrs.reserve(static_cast<std::size_t>(attrs.size()));
            for (const QXmlStreamAttribute& a : attrs) {
                budget->textChars -= a.value().size();
                node.attrs.push_back({names.NsFor(a.namespaceUri()), names.Intern(a.name()), a.value().toString()});
            }
            if (budget->textChars < 0)
                return refuse(QStringLiteral("too much text"));
            stack.push_back({Frame::Node, &node});
            break;
        }
        case QXmlStreamReader::EndElement:
            if (stack.back().frame == Frame::Node)
                stack.back().node->kids.shrink_to_fit();
            stack.pop_back();
            while (!decls.empty() && decls.back().depth >= stack.size())
                decls.pop_back();
            if (stack.empty()) {
                *error = QStringLiteral("unbalanced XML");
                return false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (stack.back().frame == Frame::Node
                && (!xml.isWhitespace() || stack.back().node->name == QLatin1String("t"))) {
                budget->textChars -= xml.text().size();
                if (budget->textChars < 0)
                    return refuse(QStringLiteral("too much text"));
                stack.back().node->text += xml.text();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return false;
    }
    return true;
}

struct Package::Impl {
    QByteArray bytes;
    zip_t* zip = nullptr;
    qint64 inflated = 0;
    XmlBudget budget;
    QHash<QString, std::shared_ptr<XNode>> parsed;
};

Package::~Package()
{
    if (d && d->zip)
        zip_discard(d->zip);
}

std::unique_ptr<Package> Package::OpenFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return nullptr;
    }
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("file too large");
        return nullptr;
    }
    return OpenBytes(file.read(MaxFileBytes + 1), error);
}

std::unique_ptr<Package> Package::OpenBytes(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > MaxFileBytes) {
        *error = QStringLiteral("file too large");
        return nullptr;
    }
    std::unique_ptr<Package> package(new Package);
    package->d = std::make_unique<Impl>();
    package->d->bytes = bytes;
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(package->d->bytes.constData(),
                                                    static_cast<zip_uint64_t>(package->d->bytes.size()), 0, &zerr);
    if (!source) {
        *error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return nullptr;
    }
    package->d->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!package->d->zip) {
        *error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_source_free(source);
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);
    const zip_int64_t entries = zip_get_num_entries(package->d->zip, 0);
    if (entries < 0 || entries > MaxEntries) {
        *error = QStringLiteral("too many entries");
        return nullptr;
    }
    return package;
}

bool Package::Has(const QString& part) const
{
    return zip_name_locate(d->zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

bool Package::Read(const QString& part, QByteArray* bytes, QString* error)
{
    const zip_int64_t index = zip_name_locate(d->zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        *error = QStringLiteral("missing part %1").arg(part);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        *error = QStringLiteral("damaged entry %1").arg(part);
        return false;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error = QStringLiteral("encrypted entry %1").arg(part);
        return false;
    }
    if ((st.valid & ZIP_STAT_SIZE)
        && (st.size > static_cast<zip_uint64_t>(MaxPartBytes)
            || d->inflated + static_cast<qint64>(st.size) > MaxTotalBytes)) {
        d->budget.exhausted = true;
        *error = QStringLiteral("entry too large %1").arg(part);
        return false;
    }
    zip_file_t* file = zip_fopen_index(d->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        *error = QString::fromUtf8(zip_strerror(d->zip));
        return false;
    }
    // The header's size is not trusted: stop at the bound whatever it says.
    bytes->clear();
    if (st.valid & ZIP_STAT_SIZE)
        bytes->reserve(static_cast<qsizetype>(st.size));
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            *error = QString::fromUtf8(zip_file_strerror(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        d->inflated += n;
        if (bytes->size() + n > MaxPartBytes || d->inflated > MaxTotalBytes) {
            d->budget.exhausted = true;
            *error = QStringLiteral("entry too large %1").arg(part);
            ok = false;
            break;
        }
        bytes->append(chunk, static_cast<qsizetype>(n));
    }
    zip_fclose(file);
    if (!ok)
        bytes->clear();
    return ok;
}

const XNode* Package::Xml(const QString& part, QString* error)
{
    const auto it = d->parsed.constFind(part);
    if (it != d->parsed.constEnd())
        return it.value().get();
    QByteArray bytes;
    auto node = std::make_shared<XNode>();
    if (d->budget.exhausted) {
        *error = QStringLiteral("document too large to check");
        return nullptr;
    }
    if (!Read(part, &bytes, error) || !ParseXml(bytes, node.get(), &d->budget, error))
        return nullptr;
    d->parsed.insert(part, node);
    return node.get();
}

bool Package::Exhausted() const
{
    return d->budget.exhausted;
}

QString ResolvePartName(const QString& sourcePart, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = sourcePart.split(QLatin1Char('/'));
    parts.removeLast();
    for (const QString& piece : target.split(QLatin1Char('/'))) {
        if (piece == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (piece != QLatin1String(".") && !piece.isEmpty())
            parts << piece;
    }
    return parts.join(QLatin1Char('/'));
}

QHash<QString, QString> Package::Rels(const QString& part)
{
    QHash<QString, QString> rels;
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString relsPart = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QString error;
    const XNode* root = Has(relsPart) ? Xml(relsPart, &error) : nullptr;
    if (!root)
        return rels;
    for (const XNode& top : root->kids) {
        for (const XNode* rel : top.Children(Ns::Rel, u"Relationship")) {
            const QString target = rel->Attr(u"Target");
            rels.insert(rel->Attr(u"Id"), rel->Attr(u"TargetMode") == QLatin1String("External")
                                              ? target : ResolvePartName(part, target));
        }
    }
    return rels;
}

QString Package::MainPart()
{
    QString error;
    const XNode* root = Has(QStringLiteral("_rels/.rels")) ? Xml(QStringLiteral("_rels/.rels"), &error) : nullptr;
    if (!root)
        return {};
    for (const XNode& top : root->kids) {
        for (const XNode* rel : top.Children(Ns::Rel, u"Relationship")) {
            if (rel->Attr(u"Type").endsWith(QLatin1String("/officeDocument")))
                return ResolvePartName(QString(), rel->Attr(u"Target"));
        }
    }
    return {};
}

bool IsLockFileName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return (name.startsWith(QLatin1String(".~lock.")) && name.endsWith(QLatin1Char('#')))
        || name.startsWith(QLatin1String("~$"));
}

} // namespace OfficeCheck
