// An identifier of the data a level is played on: its row of the level table, its course and the
// pipe kinds, item placements and looks that lay that course out. A replay carries it, so that a
// replay made on another version of the courses is recognised instead of replayed to another end.
#pragma once

#include <cstdint>
#include <string>

#include "levels/level_record.h"

namespace game {

std::uint64_t courseId(const LevelRecord& level);

// 16 lowercase hexadecimal digits.
std::string courseIdText(std::uint64_t id);

}  // namespace game
