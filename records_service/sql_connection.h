// One connection to either database, as the store uses it: statements with numbered parameters,
// each row's columns as integers, text or NULL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A column's value; PostgreSQL's integers come back as their text.
using Value = std::variant<std::monostate, std::int64_t, std::string>;

// A parameter kept as bytes: a replay need not be text.
struct Blob {
    const std::string& bytes;
};
using Parameter = std::variant<std::int64_t, std::string, Blob>;
using Rows = std::vector<std::vector<Value>>;

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    // Runs statements without parameters or results; throws std::runtime_error.
    virtual void Exec(const std::string& sql) = 0;
    // Every row of one statement whose parameters are $1, $2, ...; throws std::runtime_error.
    virtual Rows Query(const char* sql, const std::vector<Parameter>& parameters) = 0;
};

std::int64_t Number(const Value& value);
std::string Text(const Value& value);
