// DecompressFile and InflateBytes on any bytes. Properties: a valid stream
// gives exactly zlib's own output, in memory and on disk; an invalid one
// gives no output in memory and on disk at most what zlib produced before
// the fault.

#include "FuzzCheck.h"
#include "UnCompress.h"

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

// zlib's own inflate: the output it gives before the stream ends or fails.
QByteArray zlibInflate(const QByteArray& in, bool* complete)
{
    z_stream z{};
    *complete = false;
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    QByteArray out;
    char buffer[4096];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        if (rc == Z_STREAM_END) {
            *complete = true;
            break;
        }
        if (rc != Z_OK || (z.avail_out != 0 && z.avail_in == 0))
            break;
        if (out.size() > (64 << 20))
            break;
    }
    inflateEnd(&z);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    bool complete = false;
    const QByteArray reference = zlibInflate(in, &complete);
    if (reference.size() > (64 << 20))
        return 0; // a bomb: not this target's business

    QByteArray out;
    const bool ok = InflateBytes(in, &out);
    FUZZ_CHECK(ok == complete);
    FUZZ_CHECK(ok ? out == reference : out.isEmpty());

    const QString source = dir.filePath(QStringLiteral("in.z"));
    const QString target = dir.filePath(QStringLiteral("out"));
    QFile::remove(target);
    {
        QFile f(source);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(in);
    }
    DecompressFile(source, target);
    const QByteArray written = readAll(target);
    if (complete)
        FUZZ_CHECK(written == reference);
    else
        FUZZ_CHECK(reference.startsWith(written));
    return 0;
}
