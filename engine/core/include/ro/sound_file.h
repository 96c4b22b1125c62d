// Sound files as the core knows them without a mixer: a start-up check reads their header only.
#pragma once

#include <filesystem>

namespace ro {

// Whether the file starts with a RIFF/WAVE header: the check of a sound that needs no mixer.
bool hasWavHeader(const std::filesystem::path& file);

}  // namespace ro
