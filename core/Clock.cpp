/*
 * Keeps one process-wide fixed time: Now returns it once Set gives a valid time, else the system
 * clock; Advance moves only a fixed time.
 */
#include "Clock.h"

namespace {
QDateTime& fixedTime()
{
    static QDateTime t;
    return t;
}
} // namespace

namespace Clock {
QDateTime Now() { return fixedTime().isValid() ? fixedTime() : QDateTime::currentDateTime(); }
void Set(const QDateTime& fixed) { fixedTime() = fixed; }
void Advance(qint64 msecs)
{
    if (fixedTime().isValid())
        fixedTime() = fixedTime().addMSecs(msecs);
}
QString StoredTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace Clock
