// The memory figures of the status bar's gauge, read from the kernel's meminfo text:
// physical memory in use and memory committed by all processes.
#pragma once

#include <QByteArray>
#include <QColor>
#include <cstdint>

struct MemoryStatus {
    bool bValid = false;
    std::uint64_t nTotalPhys = 0; // MemTotal, kB
    std::uint64_t nAvailPhys = 0; // MemAvailable, kB
    std::uint64_t nCommitted = 0; // Committed_AS, kB: what the page file holds in use
};

// Parses /proc/meminfo text; invalid when MemTotal (non-zero) or MemAvailable is missing.
MemoryStatus ParseMemInfo(const QByteArray& text);
// Reads /proc/meminfo.
MemoryStatus ReadMemoryStatus();

struct GaugeReading {
    double dLoad = 0.0;     // physical load 0..1
    double dFraction = 0.0; // filled part of the gauge 0..1
    int nPercent = 0;       // dFraction x 100, cut to an integer
    QColor color;           // green below 0.6, yellow below 0.9, red above
};

GaugeReading ComputeGauge(const MemoryStatus& status);
