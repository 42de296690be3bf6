/*
 * Reads the regular files at the top of a folder into memory, keyed by file name, each with the
 * content type its extension implies. Subfolders are skipped.
 */
#include "records_service/web_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string ContentType(const std::filesystem::path& name) {
    static const std::map<std::string, std::string> TYPES = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".md", "text/plain; charset=utf-8"}};
    // The lookup is case-sensitive and sees only the last extension: `app.js.map` counts as `.map`
    // and goes out as plain bytes.
    const auto type = TYPES.find(name.extension().string());
    return type == TYPES.end() ? "application/octet-stream" : type->second;
}

}  // namespace

WebFiles LoadWebFiles(const std::string& folder) {
    WebFiles files;
    std::error_code error;
    // If the folder can't be opened, `error` is set and the loop has no entries; the check below
    // then reports it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An empty file passes, since copying no bytes marks `bytes` as failed, not `in`.
        if (!in) throw std::runtime_error("--web: cannot read " + entry.path().string());
        files[entry.path().filename().string()] = {bytes.str(), ContentType(entry.path())};
    }
    if (error) throw std::runtime_error("--web: " + folder + ": " + error.message());
    if (!files.count("index.html"))
        throw std::runtime_error("--web: " + folder + " holds no index.html of the browser build");
    return files;
}
