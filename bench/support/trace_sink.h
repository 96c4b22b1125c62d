// A trace stream's end that keeps no text: it counts the bytes and notes the tick of every store
// write ("T set KEY VALUE").
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

namespace ro::bench {

class TraceSink final : public std::streambuf {
 public:
  std::size_t bytes() const { return bytes_; }
  const std::vector<std::int64_t>& writeTicks() const { return writeTicks_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void put(char c);
  std::size_t bytes_ = 0;
  std::string line_;
  std::vector<std::int64_t> writeTicks_;
};

}  // namespace ro::bench
