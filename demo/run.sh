#!/usr/bin/env bash
# The main job: a whole launch of the demo game against the publisher's server on loopback,
# three times over.
#   1. a fresh install: the server has resource version 2, so the update downloads what differs
#   2. the files are current now: the comparison finds nothing to fetch and stores version 2
#   3. up to date: the version check alone
# Everything it makes lives under <build>/demo; it stops everything it started.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
root=$build/demo
secrets=$root/secrets
stage=$root/stage
streaming=$root/streaming
server=$root/server
persistent=$root/persistent

"$build/keygen" "$secrets"
seed=$(cat "$secrets/script_seed.txt")
built_seed=$(sed -n 's/.*kScriptDecryptSeed = \([0-9]*\)UL;/\1/p' "$build/generated/build_settings.h")
if [ "$seed" != "$built_seed" ]; then
  echo "demo: the build's script seed is not the demo's; configure with -DSHELL_SCRIPT_DECRYPT_SEED=$seed" >&2
  exit 1
fi

echo "== demo content"
rm -rf "$stage" "$streaming" "$server" "$persistent"
mkdir -p "$stage/packaged" "$stage/v2src" "$streaming/android" "$server/res/android" "$persistent"
packaged="shader.ab default.ab ui/ui_initial.ab game/hero.ab"
"$build/bundle_packer" demo/bundles "$stage/packaged" $packaged >/dev/null
"$build/archive_packer" demo/scripts "$stage/packaged/data.ab" "$secrets/script_seed.txt" "$secrets/script_signing_key.pem" >/dev/null
cp -r "$stage/packaged/." "$streaming/android/"
"$build/filelist_maker" "$streaming/android" demo/versions/packaged.list "$streaming/android/filelist.db"
sed "s/@SCRIPT_PUBLIC_KEY@/$(cat "$secrets/script_public_key.txt")/" demo/config.game.in > "$streaming/config.game"

# Version 1 on the server is what the application packages; version 2 changes and adds bundles.
cp -r "$stage/packaged/." "$server/res/android/"
"$build/filelist_maker" "$server/res/android" demo/versions/v1.list "$server/res/android/filelist_1.db"
cp -r demo/bundles/. "$stage/v2src/"
cp -r demo/versions/v2/bundles/. "$stage/v2src/"
"$build/bundle_packer" "$stage/v2src" "$server/res/android" $packaged game/map.ab game/extra.ab >/dev/null
"$build/filelist_maker" "$server/res/android" demo/versions/v2.list "$server/res/android/filelist_2.db"

echo "== publisher"
"$build/publisher" --secret-file "$secrets/http_secret.txt" --resources "$server" --version 2 --port 0 \
  --max-life 600 > "$root/publisher.out" 2> "$root/publisher.log" &
publisher=$!
trap 'kill $publisher 2>/dev/null || true; wait $publisher 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q 'publisher listening on' "$root/publisher.out" 2>/dev/null && break
  sleep 0.05
done
url=$(sed -n 's/^publisher listening on //p' "$root/publisher.out")
[ -n "$url" ] || { echo "demo: the publisher did not start" >&2; cat "$root/publisher.log" >&2; exit 1; }
echo "publisher at $url"

launch() {
  local n=$1 what=$2
  echo
  echo "== launch $n: $what"
  local before
  before=$(wc -l < "$root/publisher.log")
  "$build/gameshell" --streaming "$streaming" --persistent "$persistent" --data demo --resources demo/bundles \
    --secret-file "$secrets/http_secret.txt" --root-url "dev=$url/pz/api_active.php" \
    --until Playing+90 --frames 4000 --show-loading-text > "$root/launch$n.log" 2>&1 || {
      echo "demo: launch $n failed" >&2; tail -n 40 "$root/launch$n.log" >&2; exit 1; }
  grep -E 'State Enter|^loading: |\[demo\]|^gameshell:' "$root/launch$n.log" | sed 's/^\[Log\] //'
  local requests
  requests=$(tail -n +"$((before + 1))" "$root/publisher.log" | grep -c 'GET ' || true)
  echo "(the publisher answered $requests requests)"
}

launch 1 "fresh install, the server has version 2"
launch 2 "the downloaded files are current: version 2 is stored"
launch 3 "up to date"
echo
echo "demo: done"
