// One engine instance: the stage, the image cache and the services the game talks through.
// No global state: two engines can live side by side in one test process.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "ro/file_shelf.h"
#include "ro/image.h"
#include "ro/outside_gate.h"
#include "ro/services.h"
#include "ro/stage.h"

namespace ro {

struct Services {
  SoundPlayer& sound;
  KeyValueStore& store;
  Bridge& bridge;
  Clock& clock;
  Log& log;
  TextMeasurer& text;
  Display& display;
  // Whole small files, such as the runs' replays; with none, nothing is kept.
  FileShelf* files = nullptr;
};

enum class FitPolicy { ShowAll };

struct DisplaySettings {
  Size designSize{800, 480};
  FitPolicy fit = FitPolicy::ShowAll;
  bool statsOverlay = false;
  double frameInterval = 1.0 / 60.0;
};

class Engine {
 public:
  Engine(std::filesystem::path assetRoot, Services services);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Stage& stage() { return stage_; }
  ImageCache& images() { return images_; }
  // Sound, store, bridge and files pass through the stage's outside gate (see outside_gate.h).
  SoundPlayer& sound() { return sound_; }
  KeyValueStore& store() { return store_; }
  Bridge& bridge() { return bridge_; }
  FileShelf& files() { return files_; }
  Clock& clock() { return services_.clock; }
  TextMeasurer& text() { return services_.text; }
  Display& display() { return services_.display; }
  DisplaySettings& displaySettings() { return display_; }

  // Application settings given at start (command line, settings file), such as the
  // leaderboard identifier; an unknown key reads as the empty string.
  const std::string& setting(std::string_view key) const;
  void setSetting(std::string_view key, std::string value);

  // Nodes alive that were made for this engine (a leak shows as unbounded growth).
  std::int64_t liveNodeCount() const { return liveNodes_; }
  void nodeCreated() { ++liveNodes_; }
  void nodeDestroyed() { --liveNodes_; }

  // printf-style line to the platform log.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  Services services_;
  std::int64_t liveNodes_ = 0;  // before the stage, which releases the last nodes
  ImageCache images_;
  Stage stage_;
  GatedSoundPlayer sound_{services_.sound, stage_.outsideGate()};
  GatedKeyValueStore store_{services_.store, stage_.outsideGate()};
  GatedBridge bridge_{services_.bridge, stage_.outsideGate()};
  NoFiles noFiles_;
  GatedFileShelf files_{services_.files != nullptr ? *services_.files : noFiles_,
                        stage_.outsideGate()};
  DisplaySettings display_;
  std::map<std::string, std::string, std::less<>> settings_;
};

}  // namespace ro
