#!/usr/bin/env bash
# Takes the manual's pictures (help/img/) from the real windows, on a sample archive in
# a throw-away home folder, under a private X server.
# Needs: Xvfb, xdotool and ImageMagick's import (apt-get install xvfb xdotool imagemagick).
#   scripts/help-screenshots.sh [DISPLAY-NUMBER] [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
DISPLAY_NUMBER=${1:-77}
BUILD=${2:-build}
OUT=help/img
WORK=$(mktemp -d)
export HOME=$WORK XDG_CONFIG_HOME=$WORK/.config XDG_DATA_HOME=$WORK/.local/share DISPLAY=:$DISPLAY_NUMBER
export QT_QPA_PLATFORM=xcb

Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x900x24 >/dev/null 2>&1 &
XVFB=$!
APP=""
cleanup() { [[ -n $APP ]] && kill "$APP" 2>/dev/null; kill "$XVFB" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
sleep 1

ARCHIVE=$WORK/Documents/Skrytnik/skrytn.skdb
CLI=$BUILD/skrytnik-cli
mkdir -p "$(dirname "$ARCHIVE")" "$XDG_CONFIG_HOME/varnhold/skrytnik"
"$CLI" --archive "$ARCHIVE" init >/dev/null
add() { "$CLI" --archive "$ARCHIVE" add --group 1 "$@" >/dev/null; }
add --set Nazwa="Umowa najmu mieszkania" --set Numer=12/2024 --set Segregator=Mieszkanie --set Teczka=Umowy \
    --set DataWystawienia=01-03-2024 --set Wystawca="Anna Kowalska" --set Wartosc=2400
add --set Nazwa="Faktura za prąd" --set Numer=FV/0315/2024 --set Segregator=Mieszkanie --set Teczka=Rachunki \
    --set DataWystawienia=15-03-2024 --set Wystawca="Zakład Energetyczny" --set Wartosc=312,45
add --set Nazwa="Polisa OC samochodu" --set Numer=PL-88213 --set Segregator=Samochód --set Teczka=Ubezpieczenia \
    --set DataWystawienia=10-01-2024 --set DataWaznosci=09-01-2025 --set Wystawca="Towarzystwo Ubezpieczeń" --set Wartosc=980
add --set Nazwa="Gwarancja pralki" --set Numer=G-55102 --set Segregator=Dom --set Teczka=Gwarancje \
    --set DataWystawienia=22-06-2023 --set DataWaznosci=22-06-2025 --set Wystawca="Sklep AGD"
add --set Nazwa="Paragon - laptop" --set Numer=P/2024/7781 --set Segregator=Dom --set Teczka=Paragony \
    --set DataWystawienia=05-02-2024 --set Wystawca="Sklep komputerowy" --set Wartosc=3899
add --set Nazwa="Świadectwo pracy" --set Numer=SP/2019/04 --set Segregator=Praca \
    --set DataWystawienia=30-04-2019 --set Wystawca="Biuro Rachunkowe Łąka"
add --set Nazwa="Przegląd techniczny" --set Numer=PT-2024-118 --set Segregator=Samochód --set Teczka=Serwis \
    --set DataWystawienia=12-02-2024 --set DataWaznosci=12-02-2025 --set Wystawca="Stacja Kontroli Pojazdów"
cat > "$(dirname "$ARCHIVE")/segregatory.ini" <<'INI'
[type_1]
Count=4
Seg_0_name=Dom
Seg_0_teczki=Gwarancje;Paragony
Seg_1_name=Mieszkanie
Seg_1_teczki=Rachunki;Umowy
Seg_2_name=Praca
Seg_3_name=Samochód
Seg_3_teczki=Serwis;Ubezpieczenia
INI

shot() {   # shot NAME TITLE: the visible window whose title starts with TITLE
  local id
  sleep 2
  id=$(xdotool search --onlyvisible --name "^$2" | head -1)
  import -window "$id" "$OUT/$1.png"
  echo "$OUT/$1.png"
}
start() { "$BUILD/skrytnik" >/dev/null 2>&1 & APP=$!; sleep 4; }
stop() { kill "$APP" 2>/dev/null; wait "$APP" 2>/dev/null || true; APP=""; }

mkdir -p "$OUT"
# First start without settings: the archive choice.
start
shot wybor-bazy "Skrytnik$"
stop

printf '[Baza]\nPlik=%s\n[Ogolne]\nSprawdzNowaWersja=0\n' "$ARCHIVE" > "$XDG_CONFIG_HOME/varnhold/skrytnik/sk.ini"
start
MAIN=$(xdotool search --onlyvisible --name "Skrytnik v" | head -1)
xdotool windowsize "$MAIN" 1100 720
sleep 1
# Select the second document.
xdotool mousemove --window "$MAIN" 500 186 click 1
sleep 1
import -window "$MAIN" "$OUT/okno-glowne.png"; echo "$OUT/okno-glowne.png"

# Search box.
xdotool mousemove --window "$MAIN" 940 119 click 1
xdotool type --delay 60 "umowa"
sleep 1.5
import -window "$MAIN" "$OUT/wyszukiwanie.png"; echo "$OUT/wyszukiwanie.png"
xdotool key ctrl+a BackSpace
sleep 1

# The editor of a document (double click on a row).
xdotool mousemove --window "$MAIN" 500 166 click 1 sleep 0.1 click 1
shot edycja-dokumentu "Dokument"
xdotool key Escape
sleep 1

# Binder manager ("Zarządzaj ...").
xdotool mousemove --window "$MAIN" 172 702 click 1
shot segregatory "Edytor segregatorów"
xdotool key Escape
sleep 1
stop
