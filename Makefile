# The two commands of the README, and the steps they are made of.
BUILD ?= build/release
PLAY_BUILD ?= build/play
# `make package` builds in the play build's folder with its options: the game alone.
PACKAGE_BUILD ?= $(PLAY_BUILD)
ASAN_BUILD ?= build/asan
WEB_BUILD ?= build/web-wasm
WEB_SITE ?= build/web
# Debian's Emscripten finds its JavaScript helpers only here.
WEB_ENV = NODE_PATH=/usr/share/nodejs
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

# The steps of `play` and `test` run one after the other even under `make -j`: the packages
# must be in before anything configures. Each build step is parallel inside (ninja).
.NOTPARALLEL:

.PHONY: play test package deps-play deps-package deps-test build build-play build-asan check \
  check-play check-package check-asan fuzz clean deps-web web check-web serve-web web-zip bench-web

play: deps-play build-play
	$(PLAY_BUILD)/main/robo-orchard $(ARGS)

test: deps-test build check check-play check-package build-asan check-asan fuzz web check-web

deps-play:
	tools/install-deps.sh play

deps-package:
	tools/install-deps.sh package

deps-test:
	tools/install-deps.sh test

deps-web:
	tools/install-deps.sh web

# The static site in $(WEB_SITE): page, script, wasm, assets, manifest and service worker. The
# agreement tests need the desktop binary of $(BUILD) (make build), the shared-leaderboard test
# its server too.
web: deps-web
	$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRO_SITE_DIR=$(CURDIR)/$(WEB_SITE) -DRO_NATIVE_BIN=$(CURDIR)/$(BUILD)/main/robo-orchard \
	  -DRO_SERVER_BIN=$(CURDIR)/$(BUILD)/server/robo-orchard-server
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

check-web:
	cd tests/web/browser && npm ci --no-audit --no-fund --silent
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser build's figures (bench/web; not part of `make test`): a steady tick's heap
# allocations in the WebAssembly build under Node, then in headless Chromium a first visit's
# bytes and first frame (on this machine's network and a phone's), the heaviest moment drawn
# beside the plain WebGL program, and Lighthouse's mobile scores.
bench-web: web
	cd tests/web/browser && npm ci --no-audit --no-fund --silent
	cd bench/web/lighthouse && npm ci --no-audit --no-fund --silent
	$(WEB_BUILD)/bench/web/level_alloc_bench
	RO_SITE=$(WEB_SITE) node bench/web/web_bench.mjs
	RO_BENCH_SITE=$(WEB_BUILD)/bench/web/site node bench/web/draw_bench.mjs
	cd bench/web/lighthouse && RO_SITE=$(CURDIR)/$(WEB_SITE) node lighthouse_bench.mjs

serve-web:
	node tools/serve-web.mjs $(WEB_SITE) 8000

# The site as one zip, ready for an HTML5 game host (index.html at its top).
web-zip:
	rm -f build/robo-orchard-web.zip
	cd $(WEB_SITE) && zip -qr -9 ../robo-orchard-web.zip .
	@echo build/robo-orchard-web.zip

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRO_BUILD_SERVER=ON
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, in its own folder: it configures with the play packages only.
build-play:
	cmake -S . -B $(PLAY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRO_BUILD_TESTS=OFF -DRO_BUILD_BENCH=OFF -DRO_BUILD_FUZZ=OFF -DRO_BUILD_SERVER=OFF
	cmake --build $(PLAY_BUILD) -j $(JOBS) --target robo-orchard

# The Debian packages, $(PACKAGE_BUILD)/package/robo-orchard_<version>_<arch>.deb and the
# leaderboard server's robo-orchard-server_<version>_<arch>.deb.
package: deps-package
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRO_BUILD_TESTS=OFF -DRO_BUILD_BENCH=OFF -DRO_BUILD_FUZZ=OFF -DRO_BUILD_SERVER=ON
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	$(call debian_package,$(PACKAGE_BUILD))

check:
	cd $(BUILD) && SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# `make play` in a fresh copy with the test-only packages hidden (tools/check-play-build.sh).
check-play:
	JOBS=$(JOBS) tools/check-play-build.sh

# CI packages the release build it has just tested, as it is (no third build of the game), and
# installs, uses and removes each package in a throwaway copy of the machine
# (tools/check-package.sh): the game is played, the server sent a genuine run of level 1, which
# the build's game writes.
check-package:
	$(call debian_package,$(BUILD))
	tools/check-package.sh $(BUILD)/package/robo-orchard_*.deb
	$(BUILD)/main/robo-orchard --check-courses --level 1 --out $(BUILD)/package/runs >/dev/null
	tools/check-package.sh $(BUILD)/package/robo-orchard-server_*.deb \
	  $(BUILD)/package/runs/level1.replay

build-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRO_SANITIZE=ON -DRO_BUILD_BENCH=OFF \
	  -DRO_BUILD_SERVER=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

check-asan:
	cd $(ASAN_BUILD) && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

fuzz:
	tools/run-fuzzers.sh $(FUZZ_SECONDS)

# $(1)/package/ holds CPack's .deb of the game from the build in $(1), and the server's when that
# build has the server (packaging/server writes its CPackServerConfig.cmake).
define debian_package
	rm -rf $(1)/package
	cd $(1) && cpack -G DEB -B $(abspath $(1))/package
	[ ! -f $(1)/CPackServerConfig.cmake ] || \
	  (cd $(1) && cpack --config CPackServerConfig.cmake -B $(abspath $(1))/package)
	rm -rf $(1)/package/_CPack_Packages
endef

clean:
	rm -rf build
