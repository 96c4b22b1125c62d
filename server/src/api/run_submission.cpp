#include "api/run_submission.h"

#include <nlohmann/json.hpp>

#include "api/player_name.h"
#include "auth/player_credentials.h"

namespace server {

namespace {
ApiError badRequest(std::string reason) { return {.status = 400, .reason = std::move(reason)}; }

const std::string* stringMember(const nlohmann::json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}
}  // namespace

std::variant<RunSubmission, ApiError> parseRunSubmission(std::string_view body) {
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return badRequest("the body is not JSON");
  if (!json.is_object()) return badRequest("the body is not a JSON object");

  const std::string* player = stringMember(json, "player");
  const std::string* secret = stringMember(json, "secret");
  const std::string* name = stringMember(json, "name");
  const std::string* replay = stringMember(json, "replay");
  if (!player) return badRequest("'player' is missing or not a string");
  if (!secret) return badRequest("'secret' is missing or not a string");
  if (!name) return badRequest("'name' is missing or not a string");
  if (!replay) return badRequest("'replay' is missing or not a string");
  if (!isPlayerId(*player)) return badRequest("'player' is not 32 lowercase hex digits");
  if (!isPlayerSecret(*secret)) return badRequest("'secret' is not 64 lowercase hex digits");
  if (const auto problem = playerNameProblem(*name)) return badRequest("'name': " + *problem);
  if (replay->empty()) return badRequest("'replay' is empty");
  if (replay->size() > kMaxReplayBytes) {
    return badRequest("'replay' is longer than " + std::to_string(kMaxReplayBytes) + " bytes");
  }
  return RunSubmission{.playerId = *player, .secret = *secret, .name = *name, .replay = *replay};
}

}  // namespace server
