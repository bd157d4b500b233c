#!/usr/bin/env bash
# Installs what building and testing need, only when it is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libncurses-dev
  libgtest-dev
  libbenchmark-dev
  libvterm-dev
  tmux
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(clang shapelib python3-dbfread)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
