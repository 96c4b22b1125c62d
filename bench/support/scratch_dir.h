// A fresh, empty folder under the system's temporary one, removed with everything in it.
#pragma once

#include <filesystem>
#include <string_view>

namespace ro::bench {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view stem);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ro::bench
