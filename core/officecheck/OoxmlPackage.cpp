#include "officecheck/OoxmlPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <zip.h>

#include <deque>

namespace OfficeCheck {

namespace {

constexpr int MaxDepth = 256;
constexpr qint64 MaxNodes = 4'000'000;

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

// Replaces mc:AlternateContent children by what a consumer of the base
// namespaces takes from them.
void FlattenAlternate(XNode* node)
{
    for (std::size_t i = 0; i < node->kids.size(); ++i) {
        XNode& kid = node->kids[i];
        if (!kid.Is(Ns::Mc, u"AlternateContent"))
            continue;
        const XNode* pick = kid.Child(Ns::Mc, u"Choice");
        if (!pick)
            pick = kid.Child(Ns::Mc, u"Fallback");
        std::vector<XNode> content = pick ? pick->kids : std::vector<XNode>{};
        node->kids.erase(node->kids.begin() + static_cast<std::ptrdiff_t>(i));
        node->kids.insert(node->kids.begin() + static_cast<std::ptrdiff_t>(i),
                          std::make_move_iterator(content.begin()), std::make_move_iterator(content.end()));
        i += content.size();
        i -= 1;
    }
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

// Element and attribute names repeat thousands of times: share one copy of
// each, and remember which namespace a URI is.
class Names
{
public:
    const QString& Intern(QStringView name)
    {
        for (const QString& n : m_names) {
            if (n == name)
                return n;
        }
        m_names.push_back(name.toString());
        return m_names.back();
    }
    Ns NsFor(QStringView uri)
    {
        for (const auto& [u, ns] : m_uris) {
            if (u == uri)
                return ns;
        }
        const Ns ns = NsOf(uri);
        m_uris.emplace_back(uri.toString(), ns);
        return ns;
    }

private:
    std::deque<QString> m_names;
    std::vector<std::pair<QString, Ns>> m_uris;
};

} // namespace

bool ParseXml(const QByteArray& bytes, XNode* root, QString* error)
{
    Names names;
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    std::vector<XNode*> stack{root};
    *root = XNode{};
    qint64 nodes = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("document type declarations are not accepted");
            return false;
        case QXmlStreamReader::StartElement: {
            if (stack.size() > MaxDepth || ++nodes > MaxNodes) {
                *error = QStringLiteral("XML too deep or too large");
                return false;
            }
            XNode* parent = stack.back();
            parent->kids.emplace_back();
            XNode& node = parent->kids.back();
            node.ns = names.NsFor(xml.namespaceUri());
            node.name = names.Intern(xml.name());
            const QXmlStreamAttributes attrs = xml.attributes();
            node.attrs.reserve(static_cast<std::size_t>(attrs.size()));
            for (const QXmlStreamAttribute& a : attrs)
                node.attrs.push_back({names.NsFor(a.namespaceUri()), names.Intern(a.name()), a.value().toString()});
            stack.push_back(&node);
            break;
        }
        case QXmlStreamReader::EndElement:
            FlattenAlternate(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                *error = QStringLiteral("unbalanced XML");
                return false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace() || stack.back()->name == QLatin1String("t"))
                stack.back()->text += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return false;
    }
    FlattenAlternate(root);
    return true;
}

struct Package::Impl {
    QByteArray bytes;
    zip_t* zip = nullptr;
    qint64 inflated = 0;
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
    if (!Read(part, &bytes, error) || !ParseXml(bytes, node.get(), error))
        return nullptr;
    d->parsed.insert(part, node);
    return node.get();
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
