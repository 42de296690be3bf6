#pragma once

#include <string>

#include "tests/support/picture.h"

// Reads a PNG file as RGB; false, with libpng's reason in `error` when given, when it cannot.
bool ReadPng(const std::string& path, Picture* picture, std::string* error = nullptr);
