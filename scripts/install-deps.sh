#!/usr/bin/env bash
# Installs every Debian package Skrytnik needs to build, run and test, when missing.
# Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n
  libsqlite3-dev sqlite3
  poppler-utils libpoppler-qt6-dev libpoppler-private-dev libqpdf-dev libturbojpeg0-dev libjpeg-dev
  libzip-dev zip unzip
  libcurl4-openssl-dev openssl ca-certificates python3-aiosmtpd
  libsane-dev libsane1 sane-utils
  mdbtools mdbtools-dev
  libsodium-dev
  libtesseract-dev tesseract-ocr-pol tesseract-ocr-eng tesseract-ocr
  xvfb xauth
  fonts-dejavu-core fonts-wine
  libqt6svg6 desktop-file-utils appstream weasyprint dpkg-dev file
  xdg-utils   # files, folders and web pages open through xdg-open
  clang libclang-rt-14-dev   # scripts/fuzz.sh: clang and its libFuzzer runtime
  libqt6sql6-psql postgresql-15 postgresql-common
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
