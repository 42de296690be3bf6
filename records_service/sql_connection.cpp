/*
 * Converts a column to the number or text the caller wants, whichever form the database returned
 * it in: NULL becomes 0 or empty text.
 */
#include "records_service/sql_connection.h"

std::int64_t Number(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value))
        return text->empty() ? 0 : std::stoll(*text);
    return 0;
}

std::string Text(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    return "";
}
