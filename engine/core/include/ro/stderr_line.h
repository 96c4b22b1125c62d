// The one way a line for the player reaches stderr: "PROGRAM: line", so that among other
// programs' output it is plain who says it, written in one call under the stderr lock, so lines
// from two threads never mix and none is lost in a quiet spell.
#pragma once

#include <string_view>

namespace ro {

// Process-wide, as a program's name is: set once at the start of main. Until then (and in tests
// of the engine alone) lines are written bare.
void setStderrProgramName(std::string_view name);

// The line and a newline; `line` holds none of its own. Control bytes and bytes that are not
// UTF-8 are shown as "\xNN" (shownText), whoever put them in the line.
void writeStderrLine(std::string_view line);

}  // namespace ro
