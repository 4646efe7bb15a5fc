/*
 * Totals resident memory from Linux /proc files. With children, it adds every descendant, found by
 * matching parent ids.
 */
#include "BenchUtil.h"

#include <QDir>
#include <QFile>

namespace {
QByteArray readProc(qint64 pid, const char* file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double rssOf(qint64 pid)
{
    for (const QByteArray& line : readProc(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

qint64 parentOf(qint64 pid)
{
    const QByteArray stat = readProc(pid, "stat");
    // The command name sits in parentheses and may hold spaces, so fields are counted after the
    // last ')': first the state, then the parent id.
    const auto close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}
} // namespace

double ResidentMb(qint64 pid, bool withChildren)
{
    double total = rssOf(pid);
    if (!withChildren)
        return total;
    QVector<qint64> family{pid};
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool grew = true;
    QVector<qint64> others;
    for (const QString& name : all) {
        bool ok = false;
        const qint64 p = name.toLongLong(&ok);
        if (ok && p != pid)
            others << p;
    }
    // Passes repeat until none adds a process, since a child may be listed before its parent has
    // joined the family.
    while (grew) {
        grew = false;
        for (qint64 p : std::as_const(others)) {
            if (!family.contains(p) && family.contains(parentOf(p))) {
                family << p;
                total += rssOf(p);
                grew = true;
            }
        }
    }
    return total;
}
