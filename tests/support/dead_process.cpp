/*
 * Forks a throwaway child for its id.
 */
#include "dead_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace ro::test {

pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // _exit leaves stdio buffers copied from the parent unflushed.
  if (child == 0) ::_exit(0);
  int status = 0;
  // Until reaped, a zombie keeps its id.
  if (::waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
  return child;
}

}  // namespace ro::test
