#include "course_check/quiet_platform.h"

namespace course_check {

class QuietPlatform::Store : public ro::KeyValueStore {
 public:
  int getInt(std::string_view key) override {
    const auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
  }
  void setInt(std::string_view key, int value) override {
    values[std::string(key)] = value;
    written[std::string(key)] = stage ? stage->tickIndex() : 0;
  }
  void flush() override {}

  const ro::Stage* stage = nullptr;
  std::map<std::string, int, std::less<>> values;
  std::map<std::string, std::int64_t, std::less<>> written;
};

class QuietPlatform::Silent : public ro::SoundPlayer,
                              public ro::Bridge,
                              public ro::Log,
                              public ro::Display {
 public:
  void preload(std::string_view) override {}
  void play(std::string_view, bool, float, float, float) override {}
  void setVolume(float) override {}
  void stopAllMusic() override {}
  void showBanner() override {}
  void hideBanner() override {}
  bool isSignedIn() override { return false; }
  void signIn() override {}
  void submitScore(std::string_view, int) override {}
  void showLeaderboards() override {}
  void write(std::string_view) override {}
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

class QuietPlatform::FixedClock : public ro::Clock {
 public:
  explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t nowSeconds() override { return seconds_; }

 private:
  std::int64_t seconds_;
};

// Labels play no part in a course; any plausible size will do.
class QuietPlatform::Measurer : public ro::TextMeasurer {
 public:
  ro::Size measure(const ro::TextStyle& s) override {
    if (s.text.empty()) return {0, 0};
    return {0.6f * s.fontSize * static_cast<float>(s.text.size()) + 2.0f * s.outlineWidth,
            s.fontSize + 2.0f * s.outlineWidth};
  }
};

QuietPlatform::QuietPlatform(const std::filesystem::path& assets, std::int64_t clockSeconds)
    : store_(std::make_unique<Store>()),
      silent_(std::make_unique<Silent>()),
      clock_(std::make_unique<FixedClock>(clockSeconds)),
      text_(std::make_unique<Measurer>()) {
  engine_ = std::make_unique<ro::Engine>(
      assets, ro::Services{*silent_, *store_, *silent_, *clock_, *silent_, *text_, *silent_});
  store_->stage = &engine_->stage();
}

// The engine goes first: its stage releases nodes that may still talk to the services.
QuietPlatform::~QuietPlatform() { engine_.reset(); }

int QuietPlatform::stored(const std::string& key) const { return store_->getInt(key); }

std::optional<std::int64_t> QuietPlatform::tickWritten(const std::string& key) const {
  const auto it = store_->written.find(key);
  if (it == store_->written.end()) return std::nullopt;
  return it->second;
}

}  // namespace course_check
