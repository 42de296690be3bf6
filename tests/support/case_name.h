// Names for the rows of a table of cases, as gtest and `ctest -R` take them: letters, digits and
// underscores, the same in every build.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// A readable test name made from a case's description.
inline std::string CaseName(const std::string& what) {
    std::string name = what;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// For tables where two rows may say the same: the row's number first.
inline std::string RowName(std::size_t index, const std::string& what) {
    return (index < 10 ? "0" : "") + std::to_string(index) + "_" + CaseName(what);
}
