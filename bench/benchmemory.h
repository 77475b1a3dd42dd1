// Memory figures of this process for the benchmarks that print them (Linux /proc).
#pragma once

#include <fstream>
#include <malloc.h>
#include <string>

// A figure of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the current size); -1 when absent.
inline long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

inline long PeakKb() {
    return StatusKb("VmHWM:");
}

inline long CurrentKb() {
    return StatusKb("VmRSS:");
}

// Resets the peak to the current resident size (Linux 4.0 and later). With returnFreed, freed
// memory goes back to the system first, so that a step cannot hide its needs in memory freed
// before.
inline void ResetPeak(bool returnFreed) {
    if (returnFreed) malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
