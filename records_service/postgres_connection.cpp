/*
 * Implements SqlConnection on libpqxx. Query turns its parameters into text, runs one statement
 * and copies the result into rows of null or string values, converting bytea to and from hex on
 * the way. Failures are rethrown as std::runtime_error with a "postgresql: " prefix, so callers
 * need not know pqxx's exception types.
 */
#include "records_service/postgres_connection.h"

#include <pqxx/pqxx>
#include <stdexcept>

namespace {

constexpr pqxx::oid BYTEA = 17;

// bytea in PostgreSQL's hex form, "\x" and two digits a byte, which a text parameter may carry.
std::string HexBytes(const std::string& bytes) {
    static const char* const HEX = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += HEX[byte >> 4];
        text += HEX[byte & 15];
    }
    return text;
}

// Expects a hex digit and checks nothing. Setting bit 0x20 folds upper case to lower, so 'F'
// becomes 'f' and gives 15.
int HexDigit(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Starts at 2 to skip the "\x" prefix: "\x4a" gives the one byte 0x4A.
std::string FromHexBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1]));
    return bytes;
}

class PostgresConnection : public SqlConnection {
  public:
    // The try covers the member initializer, so a failed connection is reported with the prefix
    // too.
    explicit PostgresConnection(const std::string& url) try : connection_(url) {
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("postgresql: ") + error.what());
    }

    void Exec(const std::string& sql) override {
        try {
            // A nontransaction adds no BEGIN or COMMIT of its own, so those sent through here take
            // effect as written. It ends with the statement, since a connection allows one
            // transaction object at a time.
            pqxx::nontransaction(connection_).exec(sql);
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("postgresql: ") + error.what());
        }
    }

    Rows Query(const char* sql, const std::vector<Parameter>& parameters) override {
        std::vector<std::string> texts;
        for (const Parameter& parameter : parameters) {
            if (const auto* number = std::get_if<std::int64_t>(&parameter))
                texts.push_back(std::to_string(*number));
            else if (const auto* text = std::get_if<std::string>(&parameter))
                texts.push_back(*text);
            else
                texts.push_back(HexBytes(std::get<Blob>(parameter).bytes));
        }
        try {
            // Statements run in the transaction the store opened with BEGIN, if any.
            pqxx::nontransaction work(connection_);
            const pqxx::result result =
                work.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
            Rows rows;
            for (const pqxx::row& found : result) {
                std::vector<Value> row;
                for (const pqxx::field& field : found) {
                    // Null stays distinct from an empty string; numbers come back as their decimal
                    // text.
                    if (field.is_null())
                        row.emplace_back(std::monostate());
                    else if (field.type() == BYTEA)
                        row.emplace_back(FromHexBytes(field.c_str()));
                    else
                        row.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("postgresql: ") + error.what());
        }
    }

  private:
    pqxx::connection connection_;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}
