// The browser build's files, read once at start, so that no request's path reaches the file
// system.
#pragma once

#include <map>
#include <string>

struct WebFile {
    std::string bytes;
    std::string type;
};

// File name (no folder) to file; empty when the service plays no runs.
using WebFiles = std::map<std::string, WebFile>;

// The files at the top of `folder`, which must hold the page's index.html; throws with a
// one-line reason otherwise.
WebFiles LoadWebFiles(const std::string& folder);
