// check-courses [--out DIR] [--level N] [--assets DIR]
#include <iostream>

#include "CLI/CLI.hpp"
#include "course_check/course_check.h"

// Turns the command line into options and hands them to runCourseCheck, whose result becomes the
// exit code; bad arguments end with 2 before any check starts, while a plain help request ends
// with 0.
int main(int argc, char** argv) {
  course_check::CourseCheckOptions options;
  // Must come before --assets is registered, since capture_default_str copies the value held at
  // that moment.
  options.assets = RO_COURSE_CHECK_ASSETS;
  CLI::App app{"Finds and proves a schedule that clears each level with every apple."};
  app.add_option("--out", options.outDir, "folder for the level<N>.script files")
      ->capture_default_str();
  int level = 0;
  app.add_option("--level", level, "check this level only (1 to 10)");
  app.add_option("--assets", options.assets, "the game's assets folder")->capture_default_str();
  app.add_option("--beam", options.beamWidth, "planner states kept per tick")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // the checker's own code for "cannot run"
  }
  // Copied only when given, so 0 never passes for a chosen level.
  if (app.count("--level") > 0) options.level = level;
  return course_check::runCourseCheck(options, std::cout);
}
