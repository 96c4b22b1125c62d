/*
 * Supplies headless benchmark games with SDL's devices, given the asset folder.
 */
#include "bench_devices.h"

namespace ro::bench {

headless::HeadlessDevices benchDevices() { return headless::sdlHeadlessDevices(RO_ASSET_DIR); }

}  // namespace ro::bench
