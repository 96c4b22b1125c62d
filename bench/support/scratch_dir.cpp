/*
 * Makes the folder with mkdtemp and deletes its tree on destruction.
 */
#include "scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace ro::bench {

ScratchDir::ScratchDir(std::string_view stem) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  // This replaces the X's in `pattern` itself, so path_ is copied only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace ro::bench
