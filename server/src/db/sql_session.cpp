/*
 * Reads a row's text columns strictly, turning a NULL or a malformed number into a DatabaseError
 * that is not transient.
 */
#include "db/sql_session.h"

#include <charconv>

namespace server {

std::int64_t SqlRow::integer(std::size_t column) const {
  const std::string& value = text(column);
  std::int64_t result = 0;
  // The whole text must be the number: "12" gives 12, while "12a", an empty text or a value beyond
  // 64 bits throws.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (error != std::errc() || end != value.data() + value.size()) {
    throw DatabaseError("column " + std::to_string(column) + " is not an integer", false);
  }
  return result;
}

const std::string& SqlRow::text(std::size_t column) const {
  const auto& value = columns.at(column);
  if (!value) throw DatabaseError("column " + std::to_string(column) + " is NULL", false);
  return *value;
}

}  // namespace server
