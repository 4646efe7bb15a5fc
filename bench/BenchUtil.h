#pragma once
// Small helpers shared by the benchmark programs: timing samples, their
// median and 95th percentile, resident memory, and one printed line per
// figure with the baseline it is compared with.

#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdio>

struct TSamples
{
    QVector<double> Ms;
    void Add(double ms) { Ms << ms; }
    double Quantile(double q) const
    {
        if (Ms.isEmpty())
            return 0;
        QVector<double> s = Ms;
        std::sort(s.begin(), s.end());
        const auto i = static_cast<qsizetype>(q * double(s.size() - 1) + 0.5);
        return s.at(qBound<qsizetype>(0, i, s.size() - 1));
    }
    double P50() const { return Quantile(0.5); }
    double P95() const { return Quantile(0.95); }
};

inline double ElapsedMs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// "name: figure | baseline: figure (ratio) | goal"
inline void Report(const char* name, const QString& figure, const QString& baseline, const QString& goal)
{
    std::printf("%-44s %-34s | baseline %-30s | goal %s\n", name, qPrintable(figure), qPrintable(baseline),
                qPrintable(goal));
    std::fflush(stdout);
}

inline QString Ms(double ms)
{
    return QString::number(ms, 'f', 2) + QStringLiteral(" ms");
}

// Resident memory of a process and, with children, of every process it
// started (the browser's helpers), in MB. Linux only; 0 elsewhere.
double ResidentMb(qint64 pid, bool withChildren);
