#!/usr/bin/env bash
# Rebuilds the binary seeds of save_corpus/ from its JSON seeds with the openssl command (not needed
# to build or test: the seeds are checked in). File names say what the replay expects:
#   load-*     a save file the loader takes      refuse-*   a save file the loader refuses
#   json-ok-*  a text the reader takes           json-bad-* a text the reader refuses
#   crash-*    an input the fuzzer found harmful (must simply pass every check now)
set -euo pipefail
cd "$(dirname "$0")/save_corpus"
key_hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
KEY=$(key_hex "MapleWind7340958")   # the gameplay scene's key text
IV=000102030405060708090a0b0c0d0e0f
seal() {  # seal KEYHEX IN OUT: the 16-byte vector, then AES-128-CBC/PKCS#7 of IN
  { printf '%s' "$IV" | xxd -r -p; openssl enc -aes-128-cbc -K "$1" -iv "$IV" -in "$2"; } > "$3"
}
seal "$KEY" json-ok-game-save.json load-game-save.Tovrane
seal "$KEY" json-ok-byte-order-mark.json load-byte-order-mark.Tovrane
seal "$KEY" json-ok-only-two-quests.json load-only-two-quests.Tovrane
seal "$(key_hex "WrongKeyText0000")" json-ok-game-save.json refuse-wrong-key.Tovrane
seal "$KEY" json-bad-price-as-text.json refuse-sealed-bad-json.Tovrane
seal "$KEY" json-bad-truncated.json refuse-sealed-truncated-json.Tovrane
head -c 55 load-game-save.Tovrane > refuse-truncated.Tovrane
head -c 10 load-game-save.Tovrane > refuse-short-header.Tovrane
head -c 16 load-game-save.Tovrane > refuse-header-only.Tovrane
: > refuse-empty.Tovrane
# A changed byte in the first block garbles the text but keeps the padding valid.
{ head -c 20 load-game-save.Tovrane; printf '\x5a'; tail -c +22 load-game-save.Tovrane; } > refuse-flipped-first-block.Tovrane
