#!/usr/bin/env bash
# Signs a released program file with the release key (Ed25519), which is kept outside
# the repository. The program checks the signature before it installs an update.
#
#   scripts/sign-release.sh PROGRAM             writes PROGRAM.sig (64 raw bytes)
#   scripts/sign-release.sh --new-key [FILE]    makes a new secret key (mode 0600) and
#                                               prints its public key for
#                                               src/update/ReleaseSignature.cpp
#   scripts/sign-release.sh --public-key [FILE] prints the public key of a secret key
#
# The secret key file is SKRYTNIK_RELEASE_KEY, by default
# ~/.config/varnhold/release/skrytnik-release.pem. A key inside the repository is refused.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
key="${SKRYTNIK_RELEASE_KEY:-$HOME/.config/varnhold/release/skrytnik-release.pem}"

usage() { sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
die() { echo "sign-release: $*" >&2; exit 1; }

public_hex() {
    openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'
    echo
}

outside_repo() {
    local dir
    dir="$(cd "$(dirname "$1")" && pwd -P)"
    case "$dir/" in "$repo"/*) die "the key must not lie inside the repository: $1" ;; esac
}

case "${1:-}" in
    -h|--help|"")
        usage
        [ -n "${1:-}" ] || exit 1 ;;
    --new-key)
        out="${2:-$key}"
        [ -e "$out" ] && die "a key exists already: $out"
        mkdir -p "$(dirname "$out")"
        outside_repo "$out"
        (umask 077 && openssl genpkey -algorithm ed25519 -out "$out")
        echo "public key: $(public_hex "$out")" ;;
    --public-key)
        public_hex "${2:-$key}" ;;
    *)
        program="$1"
        [ -f "$program" ] || die "no such file: $program"
        [ -f "$key" ] || die "no release key: $key (SKRYTNIK_RELEASE_KEY)"
        outside_repo "$key"
        openssl pkeyutl -sign -rawin -inkey "$key" -in "$program" -out "$program.sig.tmp"
        [ "$(wc -c < "$program.sig.tmp")" -eq 64 ] || { rm -f "$program.sig.tmp"; die "signing failed"; }
        mv -f "$program.sig.tmp" "$program.sig"
        echo "$program.sig (public key $(public_hex "$key"))" ;;
esac
