// A request's target ("/v1/leaderboards/x?limit=3&around=…") as the routes read it: the path
// and the query's parameters, %-escapes decoded and '+' a space in the query, as a browser's
// form encoding and the HTTP standard's URI syntax have them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct RequestTarget {
  std::string path;
  std::multimap<std::string, std::string> query;
};

// Nothing when the target is not a path ("*", an absolute URI) or an escape is broken.
std::optional<RequestTarget> parseRequestTarget(std::string_view target);

}  // namespace server
