#!/usr/bin/env bash
# Installs every Debian package Tidewick needs to build, run, test and benchmark.
# Idempotent: does nothing when all packages are present. Uses sudo only when not root.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # a compiler cache and a fast linker, so that a one-file change rebuilds in seconds
  ccache mold
  # Qt 6 (Qt Quick, Controls, dialogs, tests)
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-qpa-plugins libqt6test6 libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtqml-workerscript qml6-module-qt-labs-platform
  # the desktop's own file chooser (portal, GTK) and Qt's texts in Chinese for Qt's own dialog
  qt6-xdgdesktopportal-platformtheme qt6-gtk-platformtheme qt6-translations-l10n
  # storage, keyring, terminal, Markdown, text
  libsqlite3-dev libsecret-1-dev libsecret-tools libglib2.0-dev libvterm-dev
  libmd4c-dev libmd4c-html0-dev libicu-dev
  # tests, benchmarks, fuzzing
  libbenchmark-dev clang-14 libfuzzer-14-dev
  # the format gate of make test
  clang-format-14
  # real peers in tests
  openssh-server openssh-client dbus gnome-keyring xvfb
  # keys and window lookups for dialogs that Qt does not draw
  xdotool
  # reading the windows as a screen reader does (the AT-SPI bus and its Python client)
  at-spi2-core python3-pyatspi
  # validating the installed desktop files
  desktop-file-utils appstream
  # fonts and icons
  fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core adwaita-icon-theme
)

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
