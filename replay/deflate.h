// Raw deflate (no zlib or gzip wrapper), enough to pack a replay into a link: one block of the
// fixed codes over matches found in a 32 KB window. Any inflater reads it back.
#pragma once

#include <string>
#include <string_view>

std::string Deflate(std::string_view bytes);
