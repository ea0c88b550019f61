#pragma once
// Opening the files the programs read and append to, as a Linux file
// system has them: a FIFO, a device or a socket under a file's name would
// block the open or never end, so only regular files are taken.
#include <cstdio>
#include <string>

namespace common {

// Opens path with the open(2) flags given (O_CLOEXEC, O_NOCTTY and, for the
// open itself, O_NONBLOCK are added) and returns the descriptor, blocking
// again, or -1 with err set: an errno, or kErrNotRegularFile when the name
// exists but is no regular file. With O_CREAT a missing file is created
// with 0666 less the umask.
int OpenRegularFile(const std::string& path, int flags, int& err);

// The same for binary reading through stdio; null with err set on failure.
std::FILE* OpenRegularFileForReading(const std::string& path, int& err);

}  // namespace common
