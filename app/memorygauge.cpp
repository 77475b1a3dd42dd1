/*
 * Reads the kernel's meminfo text into a status and turns that status into the gauge's reading.
 * ReadMemoryStatus hands the file's bytes to ParseMemInfo, and ComputeGauge returns a zero reading
 * for any status not marked valid.
 */
#include "memorygauge.h"

#include <QFile>
#include <algorithm>

MemoryStatus ParseMemInfo(const QByteArray& text) {
    MemoryStatus s;
    bool haveTotal = false, haveAvail = false, haveCommitted = false;
    for (const QByteArray& raw : text.split('\n')) {
        const int colon = raw.indexOf(':');
        // A colon at position 0 means an empty name, so such lines are skipped just like lines
        // without a colon.
        if (colon <= 0) continue;
        const QByteArray name = raw.left(colon).trimmed();
        QByteArray value = raw.mid(colon + 1).trimmed();
        if (value.endsWith(" kB")) value.chop(3);
        bool ok = false;
        const std::uint64_t n = value.trimmed().toULongLong(&ok);
        if (!ok) continue;
        if (name == "MemTotal") {
            s.nTotalPhys = n;
            haveTotal = true;
        } else if (name == "MemAvailable") {
            s.nAvailPhys = n;
            haveAvail = true;
        } else if (name == "Committed_AS") {
            s.nCommitted = n;
            haveCommitted = true;
        }
    }
    s.bValid = haveTotal && haveAvail && haveCommitted && s.nTotalPhys > 0 && s.nAvailPhys <= s.nTotalPhys;
    return s;
}

MemoryStatus ReadMemoryStatus() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly)) return MemoryStatus();
    return ParseMemInfo(f.read(64 * 1024));
}

GaugeReading ComputeGauge(const MemoryStatus& s) {
    GaugeReading r;
    if (!s.bValid) return r;
    const double total = static_cast<double>(s.nTotalPhys);
    const double usedPhys = total - static_cast<double>(s.nAvailPhys);
    r.dLoad = usedPhys / total;
    if (r.dLoad < 0.6)
        r.color = QColor(0, 255, 0);
    else if (r.dLoad < 0.9)
        r.color = QColor(255, 255, 0);
    else
        r.color = QColor(255, 0, 0);
    const double usedPage = std::min(static_cast<double>(s.nCommitted), total);
    // Physical use and committed memory (capped at the total) count half each. For example, a
    // total of 16,000,000 kB with 4,000,000 available and 20,000,000 committed gives a load of
    // 0.75 (yellow) and (12,000,000 + 16,000,000) / 32,000,000 = 0.875, so 87 %.
    r.dFraction = (usedPhys + usedPage) / (2.0 * total);
    r.nPercent = static_cast<int>(r.dFraction * 100.0);
    return r;
}
