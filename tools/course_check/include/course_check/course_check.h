// The course checker: for each level, a touch schedule that shoots every apple and then the gold
// apple without ever shooting a pipe, proven by playing it through the real level scene; a
// Markdown table of the results on `out`, and one runner script per level in the out folder.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace course_check {

struct CourseCheckOptions {
  std::filesystem::path outDir = "course-check";  // gets level<N>.script for each level
  std::optional<int> level;                       // 1 … 10; every level when empty
  std::filesystem::path assets;                   // the game's assets folder
  int beamWidth = 1000;                           // states the planner keeps per tick
};

// 0 when every level checked clears with every apple in the real scene; 1 when one does not
// (the table says which apple cannot be reached and why); 2 when the check cannot run (a bad
// level number, a missing asset, an out folder that cannot be written), with one line on `out`.
int runCourseCheck(const CourseCheckOptions& options, std::ostream& out);

}  // namespace course_check
