// Files the bench makes for its runs, in a temporary directory of its own
// (under TMPDIR, else /tmp). They are removed by RemoveScratchFiles, and also
// when the bench exits early or is stopped by Ctrl-C, SIGTERM or SIGHUP.
#pragma once

#include <string>

// Makes `name` in the scratch directory, `size` bytes long, of `pattern`
// repeated (cut at the end), and writes it through to the disk, so that no
// write-back runs beside the timed runs. Exits the bench when there is not
// room for it.
std::string MakeScratchFile(const std::string& name, long long size, const std::string& pattern);

// The path of `name` in the scratch directory, for a file the caller writes
// itself; it is removed with the others.
std::string ScratchPath(const std::string& name);

// Reads the whole file once, so that it stands in the page cache.
void WarmPageCache(const std::string& path);

// Removes every scratch file and the directory.
void RemoveScratchFiles();
