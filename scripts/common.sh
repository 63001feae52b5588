# Shared by scripts/run and scripts/test: installs what is missing, configures, builds.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${KV_BUILD_DIR:-$ROOT/build}"
JOBS="$(nproc 2>/dev/null || echo 4)"

KV_PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
    libgtk-3-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libespeak-ng-dev
    espeak-ng-data libasound2-dev libgsm1-dev zlib1g-dev libx11-dev libxtst-dev xdg-utils xvfb xdotool
    fonts-noto-color-emoji unicode-data unzip)

kv_install_packages() {
    local missing=()
    local p
    for p in "${KV_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q || return 1
        apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
    else
        echo "These Debian packages are missing; install them (as root) and run again:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        return 1
    fi
}

kv_build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
        return 1
    cmake --build "$dir" -j "$JOBS"
}
