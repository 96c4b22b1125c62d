// Small helpers shared by the store's file code: joining a folder and a name, naming an errno.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace ro {

inline std::string joinPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// Thread-safe, unlike strerror.
inline std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace ro
