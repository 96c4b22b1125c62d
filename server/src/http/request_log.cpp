/*
 * Formats one finished request as a single text line and hands it to the descriptor in one call.
 * write() builds the whole line through lineOf(), which keeps no state, so threads can log without
 * a lock.
 */
#include "http/request_log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace server {

std::string RequestLog::lineOf(const RequestRecord& record) {
  const auto sinceEpoch = record.at.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  std::tm utc{};
  // gmtime_r fills our own tm, where gmtime would share one between threads; the "Z" added below
  // holds because this is UTC.
  gmtime_r(&seconds, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &utc);
  const double ms = std::chrono::duration<double, std::milli>(record.took).count();
  char tail[48];
  std::snprintf(tail, sizeof tail, " %d %.1fms\n", record.status, ms);
  std::string line;
  line.reserve(96);
  line.append(when).append(".");
  char frac[8];
  // Padded to three digits: 7 ms must read .007, not .7.
  std::snprintf(frac, sizeof frac, "%03d", static_cast<int>(millis));
  line.append(frac).append("Z ");
  line.append(record.address).append(" ").append(record.method).append(" ").append(record.route);
  line.append(tail);
  return line;
}

void RequestLog::write(const RequestRecord& record) const {
  const std::string line = lineOf(record);
  // A log that cannot be written (a full disk) must not stop the answers.
  [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
}

}  // namespace server
