/*
 * Runs the course checker once per level, reads the script it leaves in a scratch directory, and
 * answers later calls for that level from memory.
 */
#include "checker_schedule.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "course_check/course_check.h"
#include "scratch_dir.h"

namespace ro::bench {

std::string checkerSchedule(int level) {
  // A level is stored only after its check has succeeded, so one that threw is checked again on
  // the next call.
  static std::map<int, std::string> found;
  if (auto it = found.find(level); it != found.end()) return it->second;
  ScratchDir out("ro-bench-schedule");
  std::ostringstream table;
  const course_check::CourseCheckOptions options{
      .outDir = out.path(), .level = level, .assets = RO_ASSET_DIR};
  if (course_check::runCourseCheck(options, table) != 0) {
    throw std::runtime_error("the course checker found no clearing schedule:\n" + table.str());
  }
  std::ifstream file(out.path() / ("level" + std::to_string(level) + ".script"));
  std::ostringstream text;
  text << file.rdbuf();
  return found[level] = text.str();
}

}  // namespace ro::bench
