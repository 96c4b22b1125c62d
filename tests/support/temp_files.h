// A scratch folder that removes itself (even after a test made it read-only), and whole-file
// helpers, for the tests that work on real files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ro::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Names in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// Throws when the file cannot be read or written, so a test fails at the right place.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ro::test
