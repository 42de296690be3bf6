// The name an output is written under until it is complete, in the same folder, so that the
// rename that puts it in place is atomic.
#pragma once

#include <string>

// A mkstemp pattern beside path: its name, then tag, then XXXXXX; the name is cut short (at a
// character boundary) when the whole would be longer than the folder's file system allows.
std::string TemporaryPattern(const std::string& path, const std::string& tag);
// Whether the last part of path is no longer than its folder takes: a name the system would
// refuse only when the finished file is renamed to it.
bool NameFits(const std::string& path);
// Creates a new file from a pattern ending in XXXXXX, which is filled in: readable and writable
// as far as the umask allows, as the finished file will be (mkstemp would make it private, and
// the node runner's C library cannot read the umask to mend that). The descriptor, or -1 and
// errno.
int CreateTemporaryFile(std::string* pattern);
