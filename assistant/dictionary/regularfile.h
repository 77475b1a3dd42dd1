// Reading a file the user named, without ever waiting on it. A path may name a named pipe,
// a device or a folder; opening such a thing for reading can block the program forever, so
// the path is checked before the open and the opened file again before the first read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

enum class RegularFileResult {
    Ok,
    CannotOpen,     // missing, no permission, or a read error
    NotRegularFile, // a folder, pipe, device or socket
};

// Reads at most nMaxBytes from the start of a regular file; the whole file by default.
RegularFileResult ReadRegularFile(const std::string& strPath, std::string& strData,
                                  std::size_t nMaxBytes = std::numeric_limits<std::size_t>::max());
