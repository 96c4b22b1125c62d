/*
 * Sends single characters and blocks alike through put(), which examines a line when its newline
 * arrives.
 */
#include "trace_sink.h"

namespace ro::bench {

TraceSink::int_type TraceSink::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) put(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

std::streamsize TraceSink::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) put(s[i]);
  return n;
}

void TraceSink::put(char c) {
  ++bytes_;
  if (c != '\n') {
    if (line_.size() < 32) line_.push_back(c);  // the tick and the word are all we read
    return;
  }
  const auto space = line_.find(' ');
  // For "120 set coins 5" the space is at 3, so 120 is noted; "120 settle" fails on the fifth
  // character.
  if (space != std::string::npos && line_.compare(space, 5, " set ") == 0) {
    writeTicks_.push_back(std::stoll(line_.substr(0, space)));
  }
  line_.clear();
}

}  // namespace ro::bench
