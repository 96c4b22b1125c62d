// The real verifier: a replay played headless through the game's own level scene, as
// `robo-orchard --replay FILE` plays it. It runs inside a worker process (verify_worker.h).
#pragma once

#include <filesystem>
#include <memory>

#include "verify/run_verifier.h"

namespace server {

std::unique_ptr<RunVerifier> makeGameRunVerifier(const std::filesystem::path& assets);

}  // namespace server
