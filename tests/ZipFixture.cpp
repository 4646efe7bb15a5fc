/*
 * Writes zip packages for tests: MakeZip stores each name and byte pair as an entry, AES-256
 * encrypting every entry when a password is given. PackageRels, PartRels and ContentTypes build
 * package XML that callers pass in as entry contents.
 */
#include "ZipFixture.h"

#include <QFile>

#include <zip.h>

#include <cstdlib>
#include <cstring>

const QByteArray ContentTypes = R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

bool MakeZip(const QString& path, const TZipEntries& entries, const char* password)
{
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer when the archive closes: hand it a copy it frees.
        void* copy = std::malloc(static_cast<size_t>(bytes.size()) + 1);
        std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
        // The final 1 hands ownership of copy to libzip, which frees it. The caller must not free
        // it.
        zip_source_t* src = zip_source_buffer(z, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
        const zip_int64_t index = src ? zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0
            || (password && zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password) != 0)) {
            // Discarding writes no archive, so a failed call leaves no file at path.
            zip_discard(z);
            return false;
        }
    }
    // Entry data is read and compressed only here, so write errors surface as false at close.
    return zip_close(z) == 0;
}

QByteArray PackageRels(const char* mainPart)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target=")")
        + mainPart + R"("/></Relationships>)";
}

// Each pair becomes one relationship of the part type. Id and target are inserted unescaped.
QByteArray PartRels(const QList<QPair<QByteArray, QByteArray>>& idsAndTargets)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& [id, target] : idsAndTargets)
        xml += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/part\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}
