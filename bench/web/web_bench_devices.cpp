// The WebAssembly benchmarks' devices: labels sized from the font's metrics table, as the
// browser's game and the Node runner size them; no camera, and the fixed clock HeadlessGame sets.
#include "bench_devices.h"
#include "ro/text/metrics_text_measurer.h"

namespace ro::bench {

headless::HeadlessDevices benchDevices() {
  headless::HeadlessDevices devices;
  devices.text = std::make_unique<text::MetricsTextMeasurer>(RO_ASSET_DIR);
  return devices;
}

}  // namespace ro::bench
