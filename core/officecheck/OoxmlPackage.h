#pragma once
// An Office Open XML package (.docx/.xlsx/.pptx) read straight from its zip
// bytes, and its XML parts as small element trees. The files come from the
// candidate and are untrusted: sizes and entry counts are bounded, nothing is
// written to disk, and XML with a document type declaration is refused.

#include <QByteArray>
#include <QXmlStreamReader>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OfficeCheck {

// The namespaces the readers look at, by URI (transitional and strict forms map
// to the same value); prefixes in the files mean nothing.
enum class Ns : unsigned char { Other, W, A, R, P, S, C, Mc, Wp, Pic, Rel, Xdr, P14, P15, V };

// The namespace a URI names.
Ns NamespaceOf(QStringView uri);

struct XAttr {
    Ns ns;
    QString name;
    QString value;
};

struct XNode {
    Ns ns = Ns::Other;
    QString name;
    std::vector<XAttr> attrs;
    std::vector<XNode> kids;
    QString text; // character data directly inside this element

    bool Is(Ns n, QStringView local) const { return ns == n && name == local; }
    // The attribute of this local name, in any namespace; empty when absent.
    QString Attr(QStringView local) const;
    bool HasAttr(QStringView local) const;
    const XNode* Child(Ns n, QStringView local) const;
    std::vector<const XNode*> Children(Ns n, QStringView local) const;
    // First element of that name in this subtree (depth first), or nullptr.
    const XNode* Find(Ns n, QStringView local) const;
    void FindAll(Ns n, QStringView local, std::vector<const XNode*>* out) const;
    // The text of every descendant element of that name, concatenated.
    QString TextOf(Ns n, QStringView local) const;
};

// What one package may hold once parsed: a hostile file is refused ("cannot
// check") at the first bound it passes, before it costs time or memory.
struct XmlBudget {
    static constexpr qint64 MaxElements = 500'000;  // elements of all parts read
    static constexpr qint64 MaxTextChars = 8'000'000; // characters of text and attribute values
    static constexpr int MaxAttributes = 512;        // attributes of one element
    static constexpr int MaxDepth = 256;             // nesting of elements
    XmlBudget();
    qint64 elements;
    qint64 textChars;
    bool exhausted = false; // a bound was passed: the package is not checked
};

// Parses one XML part. A DOCTYPE, an entity reference, malformed XML or a
// part past the budget fail. mc:AlternateContent is replaced by the content of
// its first Choice whose required namespaces the readers understand, or else
// by its Fallback, as a consumer of those namespaces reads it.
bool ParseXml(const QByteArray& bytes, XNode* root, QString* error);
bool ParseXml(const QByteArray& bytes, XNode* root, XmlBudget* budget, QString* error);

class Package
{
public:
    // Limits that keep a hostile file from exhausting memory.
    static constexpr qint64 MaxFileBytes = 64ll * 1024 * 1024;
    static constexpr qint64 MaxPartBytes = 32ll * 1024 * 1024;
    static constexpr qint64 MaxTotalBytes = 128ll * 1024 * 1024;
    static constexpr qint64 MaxEntries = 5000;

    ~Package();
    // Opens the file, or the bytes of one; nullptr with the reason otherwise.
    static std::unique_ptr<Package> OpenFile(const QString& path, QString* error);
    static std::unique_ptr<Package> OpenBytes(const QByteArray& bytes, QString* error);

    bool Has(const QString& part) const;
    // The names of the package's entries, as stored.
    QStringList PartNames() const;
    // The inflated bytes of a part ("word/document.xml"); false when it is
    // missing, encrypted, damaged or over the limits.
    bool Read(const QString& part, QByteArray* bytes, QString* error);
    // Reads and parses a part; parts are parsed once and kept.
    const XNode* Xml(const QString& part, QString* error);
    // Reads a part in one pass within the same bounds, handing each start
    // element, end element and text to visit without building a tree: for
    // the large parts whose facts a model keeps itself (cells, strings).
    // visit returns false, with the reason, to stop.
    using Visitor = std::function<bool(const QXmlStreamReader& xml, QString* error)>;
    bool Stream(const QString& part, const Visitor& visit, QString* error);
    // True once a part passed a bound: what was read is incomplete and the
    // document must not be judged.
    bool Exhausted() const;
    // The relationships of a part: id -> target part name (resolved against
    // the part's folder), external targets left as they are.
    QHash<QString, QString> Rels(const QString& part);
    // Target of the package relationship of that type suffix ("officeDocument").
    QString MainPart();

private:
    Package() = default;
    // Inflates a part within the bounds, handing it on chunk by chunk.
    bool Inflate(const QString& part, const std::function<bool(const char*, qsizetype, QString*)>& sink, QString* error);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The r:id attribute of an element: which relationship of its part it uses.
QString RelId(const XNode* node);

// Joins a relationship target to the folder of its source part.
QString ResolvePartName(const QString& sourcePart, const QString& target);

// True for the lock files an office suite leaves beside an open document
// (".~lock.NAME#", "~$NAME").
bool IsLockFileName(const QString& fileName);

} // namespace OfficeCheck
