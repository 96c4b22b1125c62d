// The real verifier: a replay played headless through the game's own level scene, as
// `robo-orchard --replay FILE` plays it, with nothing reaching the outside. It runs inside a
// worker process (verify_worker.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "verify/run_verifier.h"

namespace server {

// Twenty minutes of play: a level is over in well under a minute once its prompt is tapped,
// so this leaves a player every pause at the prompt they could want, and bounds what a hostile
// replay may cost (a tick costs microseconds).
inline constexpr std::int64_t kDefaultTickLimit = 20 * 60 * 60;

// The game's own start-up check of its files, as the verifier needs them (no decoder: it draws
// nothing and plays no sound): the first problem in one line, or nothing. Without them every run
// would replay otherwise than it was played, so neither the server nor a worker starts.
std::optional<std::string> gameFilesProblem(const std::filesystem::path& assets);

std::unique_ptr<RunVerifier> makeGameRunVerifier(const std::filesystem::path& assets,
                                                 std::int64_t tickLimit = kDefaultTickLimit);

}  // namespace server
