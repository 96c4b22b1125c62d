// A process id that no process has right now: that of a child which has exited and been
// reaped, for files named after a process that is gone.
#pragma once

#include <sys/types.h>

namespace ro::test {

pid_t deadProcessId();

}  // namespace ro::test
