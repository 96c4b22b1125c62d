#include "ro/headless/headless_platform.h"

#include "ro/null/fixed_clock.h"

namespace ro::headless {

namespace {
std::unique_ptr<FileStore> makeFileStore(const HeadlessOptions& options) {
  if (options.scratchStore) return nullptr;
  return std::make_unique<FileStore>(options.dataDir, options.store);
}

std::unique_ptr<DataFolderShelf> makeShelf(const HeadlessOptions& options) {
  if (options.files != nullptr || options.scratchStore) return nullptr;
  return std::make_unique<DataFolderShelf>(
      options.dataDir, DataFolderShelfOptions{.synchronous = options.store.synchronous,
                                              .ops = options.store.ops,
                                              .sink = options.store.sink});
}

// A shelf given in the options wins, even beside a scratch store.
FileShelf* shelfOf(const HeadlessOptions& options, DataFolderShelf* own) {
  if (options.files != nullptr) return options.files;
  return own;  // null with a scratch store and no shelf given: the engine keeps nothing
}
}  // namespace

// A clock fixed in the options takes precedence over the devices' wall clock; with neither, time
// stands at second 0.
HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options, std::ostream& out,
                                   HeadlessDevices devices)
    : devices_(std::move(devices)),
      trace_(out),
      sound_(trace_),
      file_(makeFileStore(options)),
      store_(file_ ? static_cast<KeyValueStore&>(*file_) : scratch_,
             file_ ? file_->values() : scratch_.values, trace_),
      shelf_(makeShelf(options)),
      bridge_(trace_),
      clock_(options.clock ? std::make_unique<null::FixedClock>(*options.clock)
                           : std::move(devices_.wallClock)),
      log_(trace_) {
  if (!devices_.text) devices_.text = std::make_unique<null::EstimatedTextMeasurer>();
  if (!clock_) clock_ = std::make_unique<null::FixedClock>(0);
  // `store_` already refers to this map, so filling it in place is enough, but it must happen
  // before the engine can read a key.
  if (options.scratchStore) scratch_.values = *options.scratchStore;
  engine_ = std::make_unique<Engine>(
      options.assets, Services{sound_, store_, bridge_, *clock_, log_, *devices_.text, display_,
                               shelfOf(options, shelf_.get())});
  // The stage exists only once the engine does, so lines traced while the engine is being built
  // are stamped 0.
  trace_.attach(engine_->stage());
}

HeadlessPlatform::~HeadlessPlatform() {
  // Scenes may still reach the services while they are torn down; drop them first.
  engine_.reset();
}

void HeadlessPlatform::saveAgain() {
  // Both are null with a scratch store, and a shelf from the options is not reached here.
  if (file_) file_->saveAgain();
  if (shelf_) shelf_->saveAgain();
}

std::optional<std::string> HeadlessPlatform::screenshot(const std::filesystem::path& file) {
  if (!devices_.camera) return "no screenshot: this build draws no pictures";
  DrawList frame;
  engine_->stage().buildDrawList(frame);
  return devices_.camera->save(frame, file);
}

}  // namespace ro::headless
