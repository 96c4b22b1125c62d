// Lines for the player reach stderr from more than one thread (the store's writer reports a
// failed save), while stderr is briefly pointed elsewhere when a chatty library starts up.
// Both hold this lock, so a line is never written into the void. Recursive, so code inside a
// quiet spell may still print (into that spell) without deadlocking.
#pragma once

#include <mutex>

namespace ro {

std::recursive_mutex& stderrLock();

}  // namespace ro
