/*
 * Opens an OOXML zip package held in memory through libzip, which is bound at run time. It
 * inflates one part at a time in 64 KiB chunks and either builds an XNode tree, cached per part
 * name by Xml, or passes each token to a caller's visitor through Stream. Every chunk goes first
 * to an AttributeCounter and then to a QXmlStreamReader. All parts of one Package charge a single
 * XmlBudget, along with limits on bytes per part and bytes in total, and once a budget runs out no
 * further part is parsed. While the tree is built, mc:AlternateContent is resolved to one branch.
 * Rels and MainPart read relationship parts through Xml and resolve their targets to part names.
 */
#include "officecheck/OoxmlPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "LateLibrary.h"

#include <zip.h>

#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace OfficeCheck {

namespace {

// libzip's functions, bound when the first document is opened (libzip.so.4;
// zip.dll on Windows): the program starts without the zip reader.
struct TZipApi
{
    // Each member has the exact type of the libzip function of the same name, so binding needs no
    // casts and every call is type-checked against zip.h.
    decltype(&::zip_discard) Discard = nullptr;
    decltype(&::zip_error_fini) ErrorFini = nullptr;
    decltype(&::zip_error_init) ErrorInit = nullptr;
    decltype(&::zip_error_strerror) ErrorStrerror = nullptr;
    decltype(&::zip_fclose) Fclose = nullptr;
    decltype(&::zip_file_strerror) FileStrerror = nullptr;
    decltype(&::zip_fopen_index) FopenIndex = nullptr;
    decltype(&::zip_fread) Fread = nullptr;
    decltype(&::zip_get_name) GetName = nullptr;
    decltype(&::zip_get_num_entries) GetNumEntries = nullptr;
    decltype(&::zip_name_locate) NameLocate = nullptr;
    decltype(&::zip_open_from_source) OpenFromSource = nullptr;
    decltype(&::zip_source_buffer_create) SourceBufferCreate = nullptr;
    decltype(&::zip_source_free) SourceFree = nullptr;
    decltype(&::zip_stat_index) StatIndex = nullptr;
    decltype(&::zip_stat_init) StatInit = nullptr;
    decltype(&::zip_strerror) Strerror = nullptr;
};

// Looks up each member by its C symbol name; the string and the member must name the same
// function.
void bindZip(TLateLibrary& lib, TZipApi& a)
{
    lib.Bind(a.Discard, "zip_discard");
    lib.Bind(a.ErrorFini, "zip_error_fini");
    lib.Bind(a.ErrorInit, "zip_error_init");
    lib.Bind(a.ErrorStrerror, "zip_error_strerror");
    lib.Bind(a.Fclose, "zip_fclose");
    lib.Bind(a.FileStrerror, "zip_file_strerror");
    lib.Bind(a.FopenIndex, "zip_fopen_index");
    lib.Bind(a.Fread, "zip_fread");
    lib.Bind(a.GetName, "zip_get_name");
    lib.Bind(a.GetNumEntries, "zip_get_num_entries");
    lib.Bind(a.NameLocate, "zip_name_locate");
    lib.Bind(a.OpenFromSource, "zip_open_from_source");
    lib.Bind(a.SourceBufferCreate, "zip_source_buffer_create");
    lib.Bind(a.SourceFree, "zip_source_free");
    lib.Bind(a.StatIndex, "zip_stat_index");
    lib.Bind(a.StatInit, "zip_stat_init");
    lib.Bind(a.Strerror, "zip_strerror");
}

// The bound functions, or null with the reason when libzip is missing.
const TZipApi* zipApi(QString* reason = nullptr)
{
    // Package methods call this and use the result without a null check, relying on OpenBytes
    // having checked it before a zip handle exists.
    return BindLate<TZipApi>(QStringLiteral("zip"), 4, bindZip, reason);
}

// Both the transitional and the strict URI of each vocabulary map to one Ns, so readers need not
// care which form a file uses.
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
    // Elements and attributes without a namespace, such as most attributes, come here with an
    // empty URI.
    if (uri.isEmpty())
        return Ns::Other;
    for (const Known& k : known) {
        if (uri == QStringView(k.uri))
            return k.ns;
    }
    return Ns::Other;
}

} // namespace

Ns NamespaceOf(QStringView uri)
{
    return NsOf(uri);
}

// Matches the local name only, whatever the attribute's namespace, and returns the first match; a
// missing attribute and an empty value both give an empty string, so HasAttr is needed to tell
// them apart.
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

// Looks only at direct children and returns the first that matches, or null.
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

// Searches depth-first, testing each child before its descendants and before the next child, so it
// returns the first match in document order; this node itself is never tested.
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

// Appends to out in document order without clearing it, so repeated calls accumulate.
void XNode::FindAll(Ns n, QStringView local, std::vector<const XNode*>* out) const
{
    for (const XNode& k : kids) {
        if (k.Is(n, local))
            out->push_back(&k);
        k.FindAll(n, local, out);
    }
}

// Joins the text of every matching descendant in document order; text of any element between them
// is not included.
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
    // Returns a shared copy of the name, so the thousands of identical tag names in a part share
    // one string.
    QString Intern(QStringView name)
    {
        // A small cache by length and end characters answers most names with
        // one comparison; the others are found by their hash. A name seen
        // before costs no allocation.
        const std::size_t n = static_cast<std::size_t>(name.size());
        // For "t": 1 × 31 + 116 × 7 + 116 = 959, and 959 mod 251 is 206. An empty name uses slot
        // 0, which matches the initial empty string.
        const std::size_t slot = n == 0 ? 0
            : (n * 31 + name.front().unicode() * 7 + name.back().unicode()) % m_cache.size();
        QString& cached = m_cache[slot];
        if (cached == name)
            return cached;
        // Names with the same qHash share a bucket and are told apart by comparison.
        std::vector<QString>& bucket = m_names[qHash(name)];
        for (const QString& known : bucket) {
            if (known == name)
                return cached = known;
        }
        bucket.push_back(name.toString());
        return cached = bucket.back();
    }
    // Consecutive elements usually share a URI, so the last result answers most calls; otherwise
    // each distinct URI is resolved through NsOf once for each Names instance.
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
    // Slots start empty and are overwritten by whichever name last hashed there.
    std::array<QString, 251> m_cache;
    std::unordered_map<std::size_t, std::vector<QString>> m_names;
    QHash<QString, Ns> m_uris;
    QString m_lastUri;
    Ns m_lastNs = Ns::Other;
};

// Counts the attributes (and namespace declarations) of each tag before the
// XML reader sees them: the reader's own work grows with the square of one
// element's attributes, so a hostile part is refused before it gets there.
// Fed the part chunk by chunk, as it is inflated.
class AttributeCounter
{
public:
    // False once a tag has more than the bound.
    bool Feed(const char* p, qsizetype n)
    {
        // The state survives between calls, so a tag split across two chunks is still counted as
        // one tag.
        for (const char* const end = p + n; p < end; ++p) {
            const char c = *p;
            switch (m_mode) {
            case Mode::Text:
                if (c == '<')
                    m_mode = Mode::Open;
                break;
            case Mode::Open:
                // The count restarts at each '<', so it measures a single tag.
                m_count = 0;
                if (c == '!')
                    m_mode = Mode::Bang;
                else if (c == '?')
                    Skip("?>");
                else
                    m_mode = c == '>' ? Mode::Text : Mode::Tag;
                break;
            case Mode::Bang:
                if (c == '-')
                    Skip("->"); // the second '-' of "<!--" is read, "-->" remains
                else if (c == '[')
                    Skip("]]>");
                else
                    m_mode = c == '>' ? Mode::Text : Mode::Tag;
                break;
            case Mode::Tag:
                if (c == '>')
                    m_mode = Mode::Text;
                else if (c == '"' || c == '\'')
                    m_quote = c, m_mode = Mode::Quoted;
                else if (c == '=' && ++m_count > XmlBudget::MaxAttributes)
                    return false;
                break;
            case Mode::Quoted:
                if (c == m_quote)
                    m_mode = Mode::Tag;
                break;
            case Mode::Skipping:
                // Matches the terminator progressively; on a mismatch it restarts, counting the
                // current character when that character begins the terminator.
                if (c == m_end[m_matched]) {
                    if (m_end[++m_matched] == '\0')
                        m_mode = Mode::Text;
                } else {
                    m_matched = c == m_end[0] ? 1 : 0;
                }
                break;
            }
        }
        return true;
    }

private:
    enum class Mode { Text, Open, Bang, Tag, Quoted, Skipping };
    void Skip(const char* end)
    {
        m_mode = Mode::Skipping;
        m_end = end;
        m_matched = 0;
    }
    Mode m_mode = Mode::Text;
    char m_quote = '"';
    const char* m_end = "";
    int m_matched = 0;
    int m_count = 0;
};

// The namespaces whose content the readers understand: an mc:Choice that
// requires only these is taken, otherwise its Fallback.
bool Understood(Ns ns)
{
    return ns != Ns::Other && ns != Ns::Mc;
}

// Builds the element tree of one part from its bytes as they are inflated,
// so a part is never held whole in memory nor decoded whole.
class TreeBuilder
{
public:
    // The root is a synthetic container: the document element becomes root->kids[0].
    TreeBuilder(XNode* root, XmlBudget* budget) : m_budget(budget)
    {
        *root = XNode{};
        m_stack.push_back({Frame::Node, root});
        // With namespace processing on, the reader reports each name's URI and lists xmlns
        // declarations apart from ordinary attributes.
        m_xml.setNamespaceProcessing(true);
    }

    // False with the reason on the first fault; true when more may follow.
    bool Feed(const char* data, qsizetype n, QString* error)
    {
        // The raw bytes are counted before the reader parses them, so an over-long tag is refused
        // before the reader builds its attribute list.
        if (!m_counter.Feed(data, n))
            return Refuse(QStringLiteral("too many attributes on one element"), error);
        m_xml.addData(QByteArray(data, n));
        return Read(error);
    }

    // Succeeds only once EndDocument has been read; input that stops early reports the reader's
    // error or "incomplete XML".
    bool Finish(QString* error)
    {
        if (!m_done) {
            *error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("incomplete XML");
            return false;
        }
        return true;
    }

private:
    // Node collects an element's content; Alternate stands for an mc:AlternateContent that makes
    // no node; Chosen is a taken Choice or Fallback whose elements go into the enclosing node;
    // Skipped discards a whole subtree.
    enum class Frame : unsigned char { Node, Alternate, Chosen, Skipped };
    struct Open {
        Frame frame;
        XNode* node;         // the node content goes into
        bool chosen = false; // an Alternate whose Choice or Fallback was taken
    };
    // In-scope prefix declarations, for the prefixes mc:Choice names.
    struct Decl { std::size_t depth; QString prefix; QString uri; };

    // Marking the shared budget makes the Package refuse every later part; syntax errors and DTDs
    // do not set the mark.
    bool Refuse(const QString& why, QString* error)
    {
        m_budget->exhausted = true;
        *error = why;
        return false;
    }

    // Requires="p14 v" needs each prefix, looked up innermost declaration first, to map to an
    // understood namespace; an undeclared prefix maps to Other and fails, and an empty Requires
    // passes.
    bool RequiresUnderstood(const QString& requires) const
    {
        for (const QString& prefix : requires.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Ns ns = Ns::Other;
            for (auto d = m_decls.crbegin(); d != m_decls.crend(); ++d) {
                if (d->prefix == prefix) {
                    ns = NsOf(d->uri);
                    break;
                }
            }
            if (!Understood(ns))
                return false;
        }
        return true;
    }

    // Reads tokens until the buffered data runs out, the document ends, or a fault occurs.
    bool Read(QString* error)
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (m_xml.hasError()) {
                // A premature end only means the rest of the part has not been inflated yet.
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true; // the rest comes with the next chunk
                *error = m_xml.errorString();
                return false;
            }
            switch (token) {
            // DTDs and entity references are refused outright, so no entity is ever expanded.
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                *error = QStringLiteral("document type declarations are not accepted");
                return false;
            case QXmlStreamReader::StartElement:
                if (!Start(error))
                    return false;
                break;
            case QXmlStreamReader::EndElement:
                // Trims spare capacity once an element is complete, since emplace_back growth
                // over-allocates.
                if (m_stack.back().frame == Frame::Node)
                    m_stack.back().node->kids.shrink_to_fit();
                m_stack.pop_back();
                // Declarations are stored with the stack size before the element's frame is
                // pushed, so after the pop, >= drops exactly this element's declarations.
                while (!m_decls.empty() && m_decls.back().depth >= m_stack.size())
                    m_decls.pop_back();
                // The root frame must always remain; popping it means there were more end tags
                // than start tags.
                if (m_stack.empty()) {
                    *error = QStringLiteral("unbalanced XML");
                    return false;
                }
                break;
            case QXmlStreamReader::Characters: {
                Open& top = m_stack.back();
                // Text is kept only in Node frames. Whitespace-only text is dropped except in
                // elements named t, in any namespace, where spaces are content.
                if (top.frame == Frame::Node && (!m_xml.isWhitespace() || top.node->name == QLatin1String("t"))) {
                    m_budget->textChars -= m_xml.text().size();
                    if (m_budget->textChars < 0)
                        return Refuse(QStringLiteral("too much text"), error);
                    top.node->text += m_xml.text();
                }
                break;
            }
            case QXmlStreamReader::EndDocument:
                m_done = true;
                return true;
            default:
                break;
            }
        }
    }

    bool Start(QString* error)
    {
        // The stack includes the root frame. Elements in skipped branches still count against
        // depth and the element budget.
        if (m_stack.size() > static_cast<std::size_t>(XmlBudget::MaxDepth))
            return Refuse(QStringLiteral("XML nested too deep"), error);
        if (--m_budget->elements < 0)
            return Refuse(QStringLiteral("too many XML elements"), error);
        Open& top = m_stack.back();
        // Nothing is recorded inside a skipped branch, but a frame is still pushed so that its end
        // tag pops a matching one.
        if (top.frame == Frame::Skipped) {
            m_stack.push_back({Frame::Skipped, nullptr});
            return true;
        }
        const QXmlStreamNamespaceDeclarations ns = m_xml.namespaceDeclarations();
        const QXmlStreamAttributes attrs = m_xml.attributes();
        if (attrs.size() + ns.size() > XmlBudget::MaxAttributes)
            return Refuse(QStringLiteral("too many attributes on one element"), error);
        // Declarations are recorded before the AlternateContent handling, so a nested Choice can
        // resolve prefixes declared on the AlternateContent itself.
        for (const QXmlStreamNamespaceDeclaration& d : ns)
            m_decls.push_back({m_stack.size(), d.prefix().toString(), d.namespaceUri().toString()});
        const Ns elementNs = m_names.NsFor(m_xml.namespaceUri());
        XNode* into = top.node;
        // With a Choice that requires p14 followed by a Fallback, the Choice is taken when p14 is
        // declared with a P14 URI, and the Fallback is then skipped; any other child is skipped as
        // well.
        if (top.frame == Frame::Alternate) {
            // Only the first Choice the readers understand, else the
            // Fallback; the rest is passed over unread.
            const bool choice = elementNs == Ns::Mc && m_xml.name() == QLatin1String("Choice");
            const bool fallback = elementNs == Ns::Mc && m_xml.name() == QLatin1String("Fallback");
            const bool take = !top.chosen
                && ((choice && RequiresUnderstood(attrs.value(QLatin1String("Requires")).toString())) || fallback);
            if (take)
                top.chosen = true;
            // The enclosing node is passed on, so elements of the taken branch attach where the
            // AlternateContent stood.
            m_stack.push_back({take ? Frame::Chosen : Frame::Skipped, into});
            return true;
        }
        if (elementNs == Ns::Mc && m_xml.name() == QLatin1String("AlternateContent")) {
            m_stack.push_back({Frame::Alternate, into});
            return true;
        }
        // The pointer pushed below stays valid because this sibling vector gets no new element
        // until this node's end tag has popped its frame.
        into->kids.emplace_back();
        XNode& node = into->kids.back();
        node.ns = elementNs;
        node.name = m_names.Intern(m_xml.name());
        node.attrs.reserve(static_cast<std::size_t>(attrs.size()));
        for (const QXmlStreamAttribute& a : attrs) {
            // Attribute values draw on the same character budget as text; the check follows once
            // all of them are charged.
            m_budget->textChars -= a.value().size();
            node.attrs.push_back({m_names.NsFor(a.namespaceUri()), m_names.Intern(a.name()), a.value().toString()});
        }
        if (m_budget->textChars < 0)
            return Refuse(QStringLiteral("too much text"), error);
        m_stack.push_back({Frame::Node, &node});
        return true;
    }

    XmlBudget* m_budget;
    QXmlStreamReader m_xml;
    AttributeCounter m_counter;
    Names m_names;
    std::vector<Open> m_stack;
    std::vector<Decl> m_decls;
    bool m_done = false;
};

// Reads a part token by token within the bounds, for Package::Stream.
class TokenStream
{
public:
    // The visitor receives the reader positioned on the current token and may read from it; the
    // reference has to outlive the stream, which it does inside Package::Stream.
    TokenStream(XmlBudget* budget, const Package::Visitor& visit) : m_budget(budget), m_visit(visit)
    {
        m_xml.setNamespaceProcessing(true);
    }

    bool Feed(const char* data, qsizetype n, QString* error)
    {
        if (!m_counter.Feed(data, n))
            return Refuse(QStringLiteral("too many attributes on one element"), error);
        m_xml.addData(QByteArray(data, n));
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (m_xml.hasError()) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true;
                *error = m_xml.errorString();
                return false;
            }
            switch (token) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                *error = QStringLiteral("document type declarations are not accepted");
                return false;
            case QXmlStreamReader::StartElement:
                // Depth here counts elements only, with no root frame, unlike in TreeBuilder.
                if (++m_depth > XmlBudget::MaxDepth)
                    return Refuse(QStringLiteral("XML nested too deep"), error);
                if (--m_budget->elements < 0)
                    return Refuse(QStringLiteral("too many XML elements"), error);
                if (!m_visit(m_xml, error))
                    return false;
                break;
            case QXmlStreamReader::EndElement:
                --m_depth;
                if (!m_visit(m_xml, error))
                    return false;
                break;
            case QXmlStreamReader::Characters:
                // Whitespace text is charged and passed to the visitor as well, unlike in
                // TreeBuilder.
                m_budget->textChars -= m_xml.text().size();
                if (m_budget->textChars < 0)
                    return Refuse(QStringLiteral("too much text"), error);
                if (!m_visit(m_xml, error))
                    return false;
                break;
            case QXmlStreamReader::EndDocument:
                m_done = true;
                return true;
            default:
                break;
            }
        }
    }

    bool Finish(QString* error)
    {
        // Keeps any error already set by Feed or the visitor, and reports an incomplete document
        // only when nothing was set.
        if (!m_done && error->isEmpty())
            *error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("incomplete XML");
        return m_done;
    }

private:
    bool Refuse(const QString& why, QString* error)
    {
        m_budget->exhausted = true;
        *error = why;
        return false;
    }

    XmlBudget* m_budget;
    const Package::Visitor& m_visit;
    QXmlStreamReader m_xml;
    AttributeCounter m_counter;
    int m_depth = 0;
    bool m_done = false;
};

} // namespace

// Each budget starts full; a Package holds one budget for all of its parts.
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
    TreeBuilder builder(root, budget);
    // The whole buffer goes in as one chunk, so reaching the end of the bytes before EndDocument
    // fails in Finish.
    return builder.Feed(bytes.constData(), bytes.size(), error) && builder.Finish(error);
}

// bytes is the buffer libzip reads, handed over with freep 0, so it has to live as long as zip;
// inflated totals bytes across every part, budget is shared by them all, and parsed holds finished
// trees by part name.
struct Package::Impl {
    QByteArray bytes;
    zip_t* zip = nullptr;
    qint64 inflated = 0;
    XmlBudget budget;
    QHash<QString, std::shared_ptr<XNode>> parsed;
};

// zip_discard closes the archive without writing anything back.
Package::~Package()
{
    if (d && d->zip)
        zipApi()->Discard(d->zip);
}

std::unique_ptr<Package> Package::OpenFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return nullptr;
    }
    // Reads at most one byte more than the limit, so a file that grew after the size check is
    // still refused by OpenBytes.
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
    QString missing;
    if (!zipApi(&missing)) {
        *error = missing;
        return nullptr;
    }
    std::unique_ptr<Package> package(new Package);
    package->d = std::make_unique<Impl>();
    package->d->bytes = bytes;
    zip_error_t zerr;
    zipApi()->ErrorInit(&zerr);
    zip_source_t* source = zipApi()->SourceBufferCreate(package->d->bytes.constData(),
                                                    static_cast<zip_uint64_t>(package->d->bytes.size()), 0, &zerr);
    if (!source) {
        *error = QString::fromUtf8(zipApi()->ErrorStrerror(&zerr));
        zipApi()->ErrorFini(&zerr);
        return nullptr;
    }
    package->d->zip = zipApi()->OpenFromSource(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!package->d->zip) {
        *error = QString::fromUtf8(zipApi()->ErrorStrerror(&zerr));
        zipApi()->SourceFree(source);
        zipApi()->ErrorFini(&zerr);
        return nullptr;
    }
    zipApi()->ErrorFini(&zerr);
    const zip_int64_t entries = zipApi()->GetNumEntries(package->d->zip, 0);
    // A negative count, meaning an error, is refused the same way as too many entries.
    if (entries < 0 || entries > MaxEntries) {
        *error = QStringLiteral("too many entries");
        return nullptr;
    }
    return package;
}

// Entries whose name libzip cannot give are left out.
QStringList Package::PartNames() const
{
    QStringList names;
    const zip_int64_t n = zipApi()->GetNumEntries(d->zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (const char* name = zipApi()->GetName(d->zip, static_cast<zip_uint64_t>(i), 0))
            names << QString::fromUtf8(name);
    }
    return names;
}

// Part names are matched without regard to case, as in Inflate.
bool Package::Has(const QString& part) const
{
    return zipApi()->NameLocate(d->zip, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

// Hands each inflated chunk to sink and stops at the first failure, whether it comes from a header
// check, the inflater, a byte bound or the sink.
bool Package::Inflate(const QString& part, const std::function<bool(const char*, qsizetype, QString*)>& sink, QString* error)
{
    const zip_int64_t index = zipApi()->NameLocate(d->zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        *error = QStringLiteral("missing part %1").arg(part);
        return false;
    }
    zip_stat_t st;
    zipApi()->StatInit(&st);
    if (zipApi()->StatIndex(d->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        *error = QStringLiteral("damaged entry %1").arg(part);
        return false;
    }
    // Encrypted entries are refused, because they cannot be read without a password.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error = QStringLiteral("encrypted entry %1").arg(part);
        return false;
    }
    // When the header gives a size, an entry above MaxPartBytes, or one that would push the
    // package total past MaxTotalBytes, is refused before inflating.
    if ((st.valid & ZIP_STAT_SIZE)
        && (st.size > static_cast<zip_uint64_t>(MaxPartBytes)
            || d->inflated + static_cast<qint64>(st.size) > MaxTotalBytes)) {
        d->budget.exhausted = true;
        *error = QStringLiteral("entry too large %1").arg(part);
        return false;
    }
    zip_file_t* file = zipApi()->FopenIndex(d->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        *error = QString::fromUtf8(zipApi()->Strerror(d->zip));
        return false;
    }
    // The header's size is not trusted: stop at the bound whatever it says.
    std::vector<char> chunk(65536);
    // The bounds are checked against bytes actually produced; the header may be absent or
    // understate the size.
    qint64 partBytes = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zipApi()->Fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            *error = QString::fromUtf8(zipApi()->FileStrerror(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Bytes count toward the package total even when the part later fails, and a retried part
        // is counted again.
        d->inflated += n;
        partBytes += n;
        if (partBytes > MaxPartBytes || d->inflated > MaxTotalBytes) {
            d->budget.exhausted = true;
            *error = QStringLiteral("entry too large %1").arg(part);
            ok = false;
            break;
        }
        if (!sink(chunk.data(), static_cast<qsizetype>(n), error)) {
            ok = false;
            break;
        }
    }
    // The entry is closed on every path once it has been opened.
    zipApi()->Fclose(file);
    return ok;
}

// On failure the output is cleared, so a partial part is never returned.
bool Package::Read(const QString& part, QByteArray* bytes, QString* error)
{
    bytes->clear();
    const bool ok = Inflate(part, [&](const char* data, qsizetype n, QString*) {
        bytes->append(data, n);
        return true;
    }, error);
    if (!ok)
        bytes->clear();
    return ok;
}

// A cached tree is returned even after the budget is spent; failures are not cached, so asking
// again inflates and charges the part again.
const XNode* Package::Xml(const QString& part, QString* error)
{
    const auto it = d->parsed.constFind(part);
    if (it != d->parsed.constEnd())
        return it.value().get();
    if (d->budget.exhausted) {
        *error = QStringLiteral("document too large to check");
        return nullptr;
    }
    // The part goes from the inflater into the tree chunk by chunk.
    auto node = std::make_shared<XNode>();
    // The tree lives in a shared_ptr held by parsed, so the pointer returned stays valid while the
    // Package lives, even when the hash rehashes.
    TreeBuilder builder(node.get(), &d->budget);
    const bool ok = Inflate(part, [&](const char* data, qsizetype n, QString* e) { return builder.Feed(data, n, e); }, error)
        && builder.Finish(error);
    if (!ok)
        return nullptr;
    d->parsed.insert(part, node);
    return node.get();
}

// Streamed parts are not cached; each call inflates the part again.
bool Package::Stream(const QString& part, const Visitor& visit, QString* error)
{
    if (d->budget.exhausted) {
        *error = QStringLiteral("document too large to check");
        return false;
    }
    TokenStream stream(&d->budget, visit);
    return Inflate(part, [&](const char* data, qsizetype n, QString* e) { return stream.Feed(data, n, e); }, error)
        && stream.Finish(error);
}

bool Package::Exhausted() const
{
    return d->budget.exhausted;
}

// Unlike XNode::Attr, this requires the relationships namespace, so an unqualified id does not
// count.
QString RelId(const XNode* node)
{
    for (const XAttr& a : node->attrs) {
        if (a.ns == Ns::R && a.name == QLatin1String("id"))
            return a.value;
    }
    return {};
}

// From "word/document.xml", the target "../customXml/item1.xml" drops "word" and gives
// "customXml/item1.xml"; a leading '/' marks a path from the package root, and ".." above the root
// is ignored.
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

// For "word/document.xml" the relationships part is "word/_rels/document.xml.rels", and a part
// without a slash gets "_rels/<name>.rels". A missing or unreadable relationships part yields an
// empty map, a duplicate Id keeps the last target, and external targets are kept verbatim.
QHash<QString, QString> Package::Rels(const QString& part)
{
    QHash<QString, QString> rels;
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString relsPart = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QString error;
    const XNode* root = Has(relsPart) ? Xml(relsPart, &error) : nullptr;
    if (!root)
        return rels;
    // root's children are the top-level elements, normally the single Relationships element.
    for (const XNode& top : root->kids) {
        for (const XNode* rel : top.Children(Ns::Rel, u"Relationship")) {
            const QString target = rel->Attr(u"Target");
            rels.insert(rel->Attr(u"Id"), rel->Attr(u"TargetMode") == QLatin1String("External")
                                              ? target : ResolvePartName(part, target));
        }
    }
    return rels;
}

// An empty source part makes the target resolve from the package root, so "/word/document.xml" and
// "word/document.xml" both give "word/document.xml".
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

// Only the file name counts, so directory names never match; ".~lock.a.docx#" and "~$a.docx" both
// do.
bool IsLockFileName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    return (name.startsWith(QLatin1String(".~lock.")) && name.endsWith(QLatin1Char('#')))
        || name.startsWith(QLatin1String("~$"));
}

} // namespace OfficeCheck
