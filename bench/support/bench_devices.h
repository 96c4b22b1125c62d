// The devices a benchmark's headless game runs on, chosen by what the benchmark links: the
// desktop's SDL devices (sdl_bench_devices.cpp), or in the WebAssembly build labels sized from
// the font's metrics table (bench/web/web_bench_devices.cpp), as the browser's game sizes them.
#pragma once

#include "ro/headless/headless_platform.h"

namespace ro::bench {

headless::HeadlessDevices benchDevices();

}  // namespace ro::bench
