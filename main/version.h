// What --version prints.
#pragma once

namespace ro::app {

inline constexpr const char* kProgramName = "robo-orchard";
inline constexpr const char* kVersion = "0.1.0";

}  // namespace ro::app
