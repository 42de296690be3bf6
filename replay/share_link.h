// A link that carries a replay in its fragment: the file deflated and in base64url, so that
// the page plays it without any server seeing it.
#pragma once

#include <string>
#include <string_view>

// What comes before the replay in a link's fragment.
constexpr std::string_view SHARE_FRAGMENT = "#replay=";
// Browsers keep far shorter addresses whole; beyond this a link is no use.
constexpr std::size_t MAX_SHARE_LINK = 2 * 1024 * 1024;

// The page's address (as given) followed by the fragment holding the bytes.
std::string ShareLink(std::string_view page, std::string_view replay_bytes);

// Reads and checks a replay file and makes its link; false with a one-line reason that begins
// with the file's name, as a replay that cannot be loaded is told.
bool MakeShareLink(const std::string& path, std::string_view page, std::string* link,
                   std::string* error);
