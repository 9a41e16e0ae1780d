#!/usr/bin/env bash
# Installs what building, running and testing Orvonix OS needs on Debian 12.
# Idempotent: packages already present are left alone, and apt is not touched at all
# when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtkmm-3.0-dev libgtk-3-dev gsettings-desktop-schemas libsoup-3.0-dev glib-networking libwebkit2gtk-4.1-dev
  libcairo2-dev libepoxy-dev libpulse-dev ladspa-sdk nlohmann-json3-dev libssl-dev libxml2-dev
  libzip-dev zlib1g-dev libpng-dev libhunspell-dev hunspell-en-us hunspell libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxtst-dev libxi-dev libx11-dev libatspi2.0-dev at-spi2-core xvfb xauth x11-utils imagemagick libgl1-mesa-dri mesa-utils dbus-daemon
  pulseaudio pulseaudio-utils sox espeak-ng fonts-noto-core fonts-noto-color-emoji libfontconfig-dev python3 poppler-utils
  python3-dbusmock network-manager systemd
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly ffmpeg
  openssl
  libnotify-bin xdg-utils flatpak v4l-utils nodejs valgrind
  # The toolkit draws its SVG icons through this loader (a recommendation of GTK, so not pulled in
  # by the packages above).
  librsvg2-common
  # Sources of packaged data the build writes: the King James text with its reader, the
  # English word list, the world's country outlines and the ISO country names.
  bible-kjv bible-kjv-text wamerican python3-geopandas iso-codes
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm comes with the machine's Node.js; Debian's npm package conflicts with that Node.js,
# so it is installed only where no npm exists at all.
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

repo_root=$(cd "$(dirname "$0")/.." && pwd)

# Installs the npm packages pinned by <source>/package-lock.json into <target> (in the build
# tree, never globally), only when that lock file changed since the last install. Install
# scripts stay off: these packages need none, and one of them would fetch a prebuilt binary.
install_pinned_npm_packages() {
  local what=$1 source=$2 target=$3
  if ! cmp -s "$source/package-lock.json" "$target/installed-lock.json"; then
    echo "Installing $what into $target"
    rm -rf "$target"
    mkdir -p "$target"
    cp "$source/package.json" "$source/package-lock.json" "$target/"
    (cd "$target" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$source/package-lock.json" "$target/installed-lock.json"
  fi
}

# The Node.js that the npm peers below run on (Debian 12's own is 18, older than the backend
# emulators support), from the npm registry's build for this processor.
install_pinned_npm_packages "the test peers' Node.js" "$repo_root/testing/node_runtime" \
  "${DIRO_NODE_RUNTIME_PACKAGES:-$repo_root/build/node-runtime}"

# The hosted backend's own local emulators (Authentication and Functions, from the npm package
# firebase-tools) and the SDKs that the test functions are written with.
install_pinned_npm_packages "the backend emulators" "$repo_root/testing/emulators" \
  "${DIRO_EMULATOR_PACKAGES:-$repo_root/build/emulators}"

# The tool protocol's own server transport (npm package @modelcontextprotocol/sdk), the real
# peer of the gift-card provider client's tests.
install_pinned_npm_packages "the tool protocol peer" "$repo_root/testing/bitrefill/mcp" \
  "${DIRO_PROVIDER_PEER_PACKAGES:-$repo_root/build/provider-peer}"
