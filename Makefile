# The two commands of the README, and the steps they are made of.
BUILD ?= build/release
PLAY_BUILD ?= build/play
ASAN_BUILD ?= build/asan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

# The steps of `play` and `test` run one after the other even under `make -j`: the packages
# must be in before anything configures. Each build step is parallel inside (ninja).
.NOTPARALLEL:

.PHONY: play test deps-play deps-test build build-play build-asan check check-play check-asan fuzz \
  clean

play: deps-play build-play
	$(PLAY_BUILD)/main/robo-orchard $(ARGS)

test: deps-test build check check-play build-asan check-asan fuzz

deps-play:
	tools/install-deps.sh play

deps-test:
	tools/install-deps.sh test

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The game alone, in its own folder: it configures with the play packages only.
build-play:
	cmake -S . -B $(PLAY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRO_BUILD_TESTS=OFF -DRO_BUILD_BENCH=OFF -DRO_BUILD_FUZZ=OFF
	cmake --build $(PLAY_BUILD) -j $(JOBS) --target robo-orchard

check:
	cd $(BUILD) && SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# `make play` in a fresh copy with the test-only packages hidden (tools/check-play-build.sh).
check-play:
	JOBS=$(JOBS) tools/check-play-build.sh

build-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRO_SANITIZE=ON -DRO_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

check-asan:
	cd $(ASAN_BUILD) && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

fuzz:
	tools/run-fuzzers.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
