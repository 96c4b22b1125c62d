/*
 * Reads the whole settings file and hands its bytes to the shared text parser, with the path as
 * the name of the source.
 */
#include "settings_file.h"

#include "regular_file.h"

namespace ro::app {

SettingsFile readSettingsFile(const std::filesystem::path& file,
                              std::span<const std::string_view> knownKeys,
                              const SettingCheck& check) {
  SettingsFile result;
  std::string bytes;
  if (auto problem = readRegularFile(file, bytes)) {
    result.error = "cannot read the settings file " + file.string() + ": " + *problem;
    return result;
  }
  SettingsText parsed = parseSettingsText(bytes, file.string(), knownKeys, check);
  result.entries = std::move(parsed.entries);
  // Test `error` before using `entries`: nothing here empties them when the parser reports a
  // problem.
  result.error = std::move(parsed.error);
  return result;
}

}  // namespace ro::app
