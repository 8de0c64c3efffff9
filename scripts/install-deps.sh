#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and benchmarking Rotavista needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # the test command first checks that every source follows .clang-format; clang-query lists the
  # network replies read outside their size cap and the files reached by path past the file gate
  clang-format clang-tools
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-declarative-dev qt6-websockets-dev
  qt6-webengine-dev qt6-webchannel-dev qt6-multimedia-dev qt6-serialport-dev
  qt6-connectivity-dev qt6-5compat-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-qpa-plugins qml6-module-qtquick-controls libgl-dev libvulkan-dev
  # Qt's readers of further image formats: the tests compare our WebP reader's pixels with Qt's
  qt6-image-formats-plugins
  # the skin editor previews Lottie animations through Qt Lottie
  qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qt-labs-lottieqt
  # image and document libraries
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev liblcms2-dev libcmark-dev
  libqrcodegencpp-dev libdeflate-dev
  # WebP pictures from strangers are decoded by our reader over libwebp (the tests encode theirs with it)
  libwebp-dev
  # cameras: PTP over USB
  libusb-1.0-0-dev
  # start-up: whether the X11 display answers
  libxcb1-dev
  # the cloud client keeps its sign-in in the desktop's secret store
  qtkeychain-qt6-dev
  # tests: independent checkers, a display server and a browser
  libimage-exiftool-perl imagemagick libtiff-tools libjpeg-turbo-progs xvfb xauth openbox
  chromium nodejs npm dbus-daemon
  # tests: the tool that asks the window manager which window is in front
  x11-utils
  # tests: a serial line whose far end closes, for the turntables
  socat
  # tests: the gettext tools check and fill the translation templates
  gettext
  # tests: the system calls an export makes, counted from outside the program
  strace
  # tests: an independent reader of the share dialog's QR codes
  zbar-tools
  # tests: a short video for the media writers
  ffmpeg
  # tests: independent ZIP writers and checkers for the skin archives and the packages; python3
  # also makes fuzz seeds
  zip unzip python3 libquazip1-qt6-dev
  # benchmarks and fuzzing
  libbenchmark-dev libvips-tools clang libclang-rt-14-dev libvips-dev libturbojpeg0-dev
  # the web server's benchmark peer and load generator
  wrk nginx-light
  # the demo project's photographs are rendered from a scene of our own
  povray
  fonts-symbola
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from outside Debian's packages on some machines
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# On a fresh machine this takes a while (several hundred packages with their dependencies):
# apt's own lines of what it fetches, unpacks and sets up show how far it is.
echo "Installing ${#missing[@]} packages and what they need: ${missing[*]}"
echo "Updating the package lists"
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "The packages are installed."
