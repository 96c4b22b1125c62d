// The doors through which a scene reaches the outside — sound effects, store writes, the
// bridge, kept files — as the engine hands them to the game. While the stage steps a scene that is
// being replaced the doors are shut: the outgoing scene still draws and animates through its
// transition, but a run the player has left plays nothing, saves nothing and shows no banner.
#pragma once

#include "ro/file_shelf.h"
#include "ro/services.h"

namespace ro {

// Shut while the stage works on a scene that is leaving it.
class OutsideGate {
 public:
  bool open() const { return shutDepth_ == 0; }

  // Shuts the doors for its own lifetime; nests.
  class Shut {
   public:
    explicit Shut(OutsideGate& gate) : gate_(gate) { ++gate_.shutDepth_; }
    ~Shut() { --gate_.shutDepth_; }
    Shut(const Shut&) = delete;
    Shut& operator=(const Shut&) = delete;

   private:
    OutsideGate& gate_;
  };

 private:
  int shutDepth_ = 0;
};

class GatedSoundPlayer final : public SoundPlayer {
 public:
  GatedSoundPlayer(SoundPlayer& inner, const OutsideGate& gate) : inner_(inner), gate_(gate) {}
  void preload(std::string_view path) override { inner_.preload(path); }
  void play(std::string_view path, bool loop, float pitch, float pan, float gain) override {
    if (gate_.open()) inner_.play(path, loop, pitch, pan, gain);
  }
  void setVolume(float volume) override {
    if (gate_.open()) inner_.setVolume(volume);
  }
  void stopAllMusic() override {
    if (gate_.open()) inner_.stopAllMusic();
  }

 private:
  SoundPlayer& inner_;
  const OutsideGate& gate_;
};

// Reads always pass: only what the scene would change is held back.
class GatedKeyValueStore final : public KeyValueStore {
 public:
  GatedKeyValueStore(KeyValueStore& inner, const OutsideGate& gate) : inner_(inner), gate_(gate) {}
  int getInt(std::string_view key) override { return inner_.getInt(key); }
  void setInt(std::string_view key, int value) override {
    if (gate_.open()) inner_.setInt(key, value);
  }
  void flush() override {
    if (gate_.open()) inner_.flush();
  }

 private:
  KeyValueStore& inner_;
  const OutsideGate& gate_;
};

class GatedBridge final : public Bridge {
 public:
  GatedBridge(Bridge& inner, const OutsideGate& gate) : inner_(inner), gate_(gate) {}
  void showBanner() override {
    if (gate_.open()) inner_.showBanner();
  }
  void hideBanner() override {
    if (gate_.open()) inner_.hideBanner();
  }
  bool isSignedIn() override { return inner_.isSignedIn(); }
  void signIn() override {
    if (gate_.open()) inner_.signIn();
  }
  void submitScore(std::string_view leaderboardId, int score) override {
    if (gate_.open()) inner_.submitScore(leaderboardId, score);
  }
  void showLeaderboards() override {
    if (gate_.open()) inner_.showLeaderboards();
  }

 private:
  Bridge& inner_;
  const OutsideGate& gate_;
};

// Reads pass; a leaving scene keeps no file.
class GatedFileShelf final : public FileShelf {
 public:
  GatedFileShelf(FileShelf& inner, const OutsideGate& gate) : inner_(inner), gate_(gate) {}
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override {
    return inner_.read(name, maxBytes);
  }
  void write(std::string_view name, std::string_view bytes) override {
    if (gate_.open()) inner_.write(name, bytes);
  }

 private:
  FileShelf& inner_;
  const OutsideGate& gate_;
};

}  // namespace ro
