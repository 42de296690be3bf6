#pragma once

#include <string>
#include <vector>

#include "tools/pictures.h"

// Writes every picture at four times its size on grey, each labelled with its
// file name, as an RGB PNG. On failure prints one line and returns false.
bool WriteContactSheet(const std::vector<Picture>& pictures, const std::string& label_font,
                       const std::string& path);
