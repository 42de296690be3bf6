#pragma once

#include <string>

// The whole file as it is on disk; empty when it cannot be read.
std::string FileText(const std::string& path);
