#!/usr/bin/env bash
# Installs the Debian packages the game needs, skipping those present. This is the one list of
# them: the play build needs only the first part; tools/check-play-build.sh reads the second part
# to prove that.
# Usage: tools/install-deps.sh [play|package|web|test]   install what playing / packaging / the
#                                                        browser build / testing needs
#        tools/install-deps.sh --list play|package|test-only|web|test   print that list, one a line
set -euo pipefail

# Configuring, building and running the game (tests, benchmarks and fuzzers off).
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libcli11-dev libcurl4-openssl-dev
  # The SDL image and font libraries' pkg-config files require zlib's (their -dev packages pull
  # it in anyway); the bad-asset test also writes its huge PNG with zlib.
  zlib1g-dev
)
# Only the tests, benchmarks, fuzzers (clang), the window tests under Xvfb (openbox: a window
# manager that frames the window, as a desktop does), and the leaderboard server (its libraries
# below, and for its tests PostgreSQL, and nginx with openssl for a certificate).
test_only_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick openbox clang libclang-rt-dev
  postgresql nginx openssl
)
# The leaderboard server's HTTP front (Boost's Beast and Asio), its metrics (prometheus-cpp),
# SQLite, libpq and OpenSSL: tests and packages build it.
server_packages=(libboost-dev prometheus-cpp-dev libsqlite3-dev libpq-dev libssl-dev)
# Building the Debian packages (`make package`: CPack asks dpkg-shlibdeps for the dependencies
# and `file` for which files are programs) and checking them (lintian, the desktop entry and
# AppStream validators; curl for the server's). Not needed to play, so test-only; `make package`
# installs the first line and the server's libraries alone.
package_build_packages=(dpkg-dev file)
package_check_packages=(lintian desktop-file-utils appstream curl)
test_only_packages+=("${server_packages[@]}" "${package_build_packages[@]}"
  "${package_check_packages[@]}")
# The server package's check also runs ip and systemd-analyze. Testing installs them, but they
# are no test-only packages that tools/check-play-build.sh hides from `make play`: most Debian
# machines have them, and they ship into /bin and /lib, the merged /usr's links, which that check
# cannot hide without hiding /usr/bin.
machine_packages=(iproute2 systemd)
# The browser build (make web) and its tests: Emscripten, Node for the runner and the browser
# test (npm comes with the machine's Node), Chromium that the test drives, zip for make web-zip,
# stb's rectangle packer for the renderer's atlas, cwebp for the site's lossless copies of the
# pictures. Testing installs them too.
web_packages=(
  emscripten nodejs chromium zip libstb-dev webp
)

usage() {
  echo "usage: $0 [play|package|test] | --list play|package|test-only|test" >&2
  exit 2
}

# Fills `packages` with the list named by $1.
select_list() {
  case "$1" in
    play) packages=("${play_packages[@]}") ;;
    package) packages=("${play_packages[@]}" "${package_build_packages[@]}" "${server_packages[@]}") ;;
    test-only) packages=("${test_only_packages[@]}") ;;
    web) packages=("${play_packages[@]}" "${web_packages[@]}") ;;
    test) packages=("${play_packages[@]}" "${test_only_packages[@]}" "${web_packages[@]}"
      "${machine_packages[@]}") ;;
    *) usage ;;
  esac
}

if [[ "${1:-}" == "--list" ]]; then
  (($# == 2)) || usage
  select_list "$2"
  printf '%s\n' "${packages[@]}"
  exit 0
fi
(($# <= 1)) || usage
purpose="${1:-test}"
[[ "$purpose" == play || "$purpose" == package || "$purpose" == web || "$purpose" == test ]] || usage
select_list "$purpose"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ "$(id -u)" != 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
