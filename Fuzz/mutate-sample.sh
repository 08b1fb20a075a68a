#!/usr/bin/env bash
# The player on the sample damaged every way: each data file of the loose and the packed sample
# cut short at several offsets, its header bytes flipped one at a time, deleted and made
# unreadable; every run under a timeout that only guards against a hang. Counts per outcome:
#   clear failure   a message that names the damage (any exit code)
#   crash           ended by a signal
#   sanitizer       a sanitizer report
#   hang            stopped by the timeout
#   silent success  exit 0 without a word about the damage
#   unread          exit 0, the output of the undamaged run, and the damaged bytes are ones the
#                   format leaves unread (listed at unread_by_format below); counted apart
# Then the damage families of Fuzz/sample-damage.py (object tables, object data, type trees, fields
# out of range, metadata zeroed, files swapped, FIFOs and links to /dev/zero, on the loose sample;
# the archive made a FIFO or a device on the packed one), each a run of the player as a person
# would start it. The table at the end counts the outcomes per family. Every player run is one as a
# person starts it: --force-api gles3 --frames 3 --screenshot-at 3.
# Data files the player never opens in its run (the asset bundles under StreamingAssets and
# Bundles, the built-in resources) are damaged the same ways and read by the fuzz targets' replay programs
# of their readers instead, where only crashes, reports and hangs count.
#   bash Fuzz/mutate-sample.sh [BUILD_FOLDER, default build/asan] [parallel runs, default 3] [PATTERN]
# PATTERN (an extended regular expression) keeps only the mutations whose line in
# build/mutate/mutations.txt ("layout|file|kind|argument|reader") it matches.
# Not part of the tests: it takes a while. Needs the player, palvo-content and the replay
# programs ArchiveFuzzer and EngineClassesFuzzer built in that folder.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$root/Fuzz/mutate-sample.sh"
if [ "${1:-}" = --run-one ]; then
  # One line of mutations.txt, run by the parallel runs below with the settings they export.
  IFS='|' read -r layout file kind arg reader family <<<"$2"
  read -r -a as_user <<<"$as_user_text"
  run_one "$layout" "$file" "$kind" "$arg" "$reader" "${family:-$kind}"
  exit 0
fi
build="$(realpath "${1:-$root/build/asan}")"
parallel="${2:-3}"
only="${3:-}"
tool="$build/Tools/palvo-content/palvo-content"
player="$build/Classes/palvo-player"
archive_reader="$build/Fuzz/Archive/ArchiveFuzzer"
class_reader="$build/Fuzz/Serialize/EngineClassesFuzzer"
for program in "$tool" "$player" "$archive_reader" "$class_reader"; do
  [ -x "$program" ] || { echo "mutate-sample.sh: $program is not built"; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
results="$root/build/mutate"
rm -rf "$results"
mkdir -p "$results/logs"
# The runtime's record of dynamically loaded libraries' thread-local blocks goes wrong once the
# GL driver's threads have come and gone, and its leak check then faults at exit; with the
# interception off those blocks are simply not scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The GL driver keeps allocations until the process ends (the device tests suppress them alike).
export LSAN_OPTIONS="suppressions=$root/Tests/GfxDeviceGLES/lsan-mesa.supp:print_suppressions=0"
# Runs as the unprivileged user where a file is made unreadable (root reads every file).
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

"$tool" build --out "$work/base-loose" >/dev/null && "$tool" build --out "$work/base-packed" --pack >/dev/null ||
  { echo "mutate-sample.sh: building the sample failed"; exit 2; }
chmod -R a+rwX "$work"

problem='cannot|could not|Could|not found|missing|corrupt|damaged|[Ff]ail|[Ee]rror|[Mm]ismatch|truncated|Refusing|invalid|beyond|is no |not a |[Uu]nable|newer than'
problem+='|out of range|resolves? to no object|broken game-object reference|draws nothing|falls back to portrait|path-ID order|is a scene file|is a shared-assets file|none of 0..5|holds no PreloadData|overlap|not that of its type'
sanitizer='ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer'

# mutate DIR FILE KIND ARG: damages one file of a copied sample.
mutate() {
  local file="$1/$2" kind="$3" arg="$4" value
  case "$kind" in
    cut) truncate -s "$arg" "$file" ;;
    flip)
      value=$(od -An -tu1 -j"$arg" -N1 "$file" | tr -d ' ')
      printf "\\x$(printf %02x $((value ^ 0xFF)))" | dd of="$file" bs=1 seek="$arg" conv=notrunc status=none ;;
    delete) rm -f "$file" ;;
    unreadable) chmod 000 "$file" ;;
    *) python3 "$damage" apply "$1" "$2" "$kind" "$arg" ;;
  esac
}

# u32 at OFFSET of FILE, big-endian (B) or little-endian (L).
word_at() {
  local bytes
  bytes=($(od -An -v -tu1 -j"$2" -N4 "$1"))
  if [ "$3" = B ]; then
    echo $(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
  else
    echo $(((bytes[3] << 24) | (bytes[2] << 16) | (bytes[1] << 8) | bytes[0]))
  fi
}

# Whether the damage falls on bytes the format leaves unread, so that it cannot change what is
# loaded:
#  - a serialized file's metadata size grown into the padding before its data offset (the
#    metadata is parsed to its own end);
#  - a player data archive's directory size before compression and the hash that opens its block
#    list, when the directory is stored plainly (neither is used then);
#  - an object's path ID changed within the table's order, the run's output unchanged (the object
#    loads the same under another ID; only a reference naming it could tell);
#  - the runtime metadata file's magic and version words, which the runtime does not read; the
#    offset of an empty table; the location of its string-literal data when it has no string
#    literals; and bytes after the end of its last table.
unread_by_format() {
  local layout="$1" file="$2" kind="$3" arg="$4" path="$work/base-$1/Data/$2" old new offset last i
  case "$file" in
    Managed/Metadata/global-metadata.dat)
      if [ "$kind" = flip ]; then
        [ "$arg" -lt 8 ] && return 0
        # The offset of an empty table (its size word is 0).
        offset=$(((arg - 8) / 8 * 8 + 8))
        [ "$arg" -lt 192 ] && [ "$arg" -lt $((offset + 4)) ] && [ "$(word_at "$path" $((offset + 4)) L)" = 0 ] && return 0
        [ "$arg" -ge 16 ] && [ "$arg" -lt 24 ] && [ "$(word_at "$path" 12 L)" = 0 ] && return 0
      elif [ "$kind" = cut ]; then
        last=0
        for ((i = 8; i < 192; i += 8)); do
          offset=$(($(word_at "$path" "$i" L) + $(word_at "$path" $((i + 4)) L)))
          [ "$offset" -gt "$last" ] && last=$offset
        done
        [ "$arg" -ge "$last" ] && return 0
      fi ;;
    StreamingAssets/* | Bundles/* | data.palvo3d)
      # An archive with its directory stored plainly after the header: the directory's
      # uncompressed size (read only for a compressed directory) and the 16-byte hash that opens
      # its block list (kept, never checked).
      [ "$kind" = flip ] || return 1
      local fields flags
      fields=$(od -An -v -tu1 -j12 -N64 "$path" | tr -s ' ' '\n' | sed '/^$/d' |
        awk 'BEGIN { nuls = 0 } { if ($1 == 0 && ++nuls == 2) { print NR + 12; exit } }')
      [ -n "$fields" ] || return 1
      flags=$(word_at "$path" $((fields + 16)) B)
      if [ $((flags & 0xBF)) = 0 ]; then
        [ "$arg" -ge $((fields + 12)) ] && [ "$arg" -lt $((fields + 16)) ] && return 0
        [ "$arg" -ge $((fields + 20)) ] && [ "$arg" -lt $((fields + 36)) ] && return 0
      fi ;;
    *)
      # A path ID changed within the table's order: the object loads the same under another ID.
      python3 "$damage" inert "$work/base-$1/Data" "$file" "$kind" "$arg" && return 0
      if [ "$kind" = flip ] && [ "$arg" -lt 4 ]; then
        old=$(word_at "$path" 0 B)
        new=$((old ^ (0xFF << (8 * (3 - arg)))))
        [ "$new" -gt "$old" ] && [ $((20 + new)) -le "$(word_at "$path" 12 B)" ] && return 0
      fi ;;
  esac
  return 1
}

# The output with what differs between runs of the same data taken out.
normalized_output() {
  sed -e "s#$2#DATA#g" -e 's/UnloadTime: .*/UnloadTime/' -e '/\.png/d' "$1"
}

# One run: prints "<outcome> <layout> <kind> <arg> rc=<exit> <program> <file> <family>".
run_one() {
  local layout="$1" file="$2" kind="$3" arg="$4" reader="$5" family="$6"
  local id="$layout-${file//[\/ ]/_}-$kind-${arg//:/_}"
  local dir="$work/runs/$id" log="$results/logs/$id.log" rc outcome
  mkdir -p "$dir"
  cp -a "$work/base-$layout/." "$dir/"
  mutate "$dir/Data" "$file" "$kind" "$arg"
  local runner=()
  [ "$kind" = unreadable ] && runner=("${as_user[@]}")
  export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/share" XDG_CACHE_HOME="$dir/cache"
  mkdir -p "$XDG_CONFIG_HOME" && chmod -R a+rwX "$dir/config"
  if [ "$reader" = player ]; then
    # As a person starts it. A FIFO must be refused at once: 120 s is far past that and still only
    # a hang guard on a loaded machine.
    timeout -k 10 120 "${runner[@]}" "$player" --data "$dir/Data" --force-api gles3 --frames 3 --screenshot-at 3 \
      --screenshot "$dir/config/shot.png" >"$log" 2>&1
  elif [ "$kind" = delete ]; then
    echo "deleted: nothing to read" >"$log"; true
  else
    timeout -k 10 300 "${runner[@]}" "$reader" "$dir/Data/$file" >"$log" 2>&1
  fi
  rc=$?
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    outcome=hang
  elif grep -qE "$sanitizer" "$log"; then
    outcome=sanitizer
  elif [ "$rc" -ge 128 ]; then
    outcome=crash
  elif [ "$reader" != player ]; then
    outcome=clear   # a reader that ended without a finding
  elif [ "$rc" = 0 ] && ! grep -v 'GL_[A-Z0-9]*_' "$log" | grep -qE "$problem"; then
    # (the driver's extension list, printed with --force-api, holds words such as "no_error")
    outcome=silent
    if unread_by_format "$layout" "$file" "$kind" "$arg" &&
      [ "$(normalized_output "$log" "$dir/Data")" = "$(normalized_output "$work/base-$layout.out" "$work/base-$layout/Data")" ]; then
      outcome=unread
    fi
  else
    outcome=clear
  fi
  local name=player
  [ "$reader" = player ] || name="$(basename "$reader")"
  echo "$outcome $layout $kind $arg rc=$rc $name $file $family"
  rm -rf "$dir"
}
export -f mutate run_one word_at unread_by_format normalized_output
damage="$root/Fuzz/sample-damage.py"
export work results player problem sanitizer damage
export as_user_text="${as_user[*]}"

# Every mutation of one file: cuts at several offsets, each header byte flipped, deleted, unreadable.
mutations() {
  local layout="$1" file="$2" reader="$3" size header i
  size=$(stat -c %s "$work/base-$layout/Data/$file")
  case "$file" in
    Managed/Metadata/*) header=32 ;;                         # the metadata file's header
    *.palvo3d | StreamingAssets/* | Bundles/*) header=64 ;;              # the archive header and the start of its directory
    *) header=17 ;;                                          # a serialized file's header fields
  esac
  for i in 0 1 8 16 19 20 47 $((size / 4)) $((size / 2)) $((size * 3 / 4)) $((size - 1)); do
    [ "$i" -lt "$size" ] && echo "$layout|$file|cut|$i|$reader"
  done | sort -u
  # An archive's player and engine version strings are kept for people; no reader uses them, so a
  # changed character there changes nothing. Their NULs are flipped with the rest.
  local informational=""
  if [ "$header" = 64 ] && [ "$(head -c 8 "$work/base-$layout/Data/$file" | tr -d '\0')" = PalvoFS ]; then
    informational="$(od -An -v -tu1 -j12 -N40 "$work/base-$layout/Data/$file" | tr -s ' ' '\n' | sed '/^$/d' |
      awk 'BEGIN { field = 0 } field < 2 { if ($1 == 0) field++; else printf " %d", NR + 11 }')"
  fi
  # Resource images are pixel and sound data without a header: a changed byte there is a changed
  # pixel or sample, which no reader can tell. They are cut, deleted and made unreadable.
  case "$file" in *.resG | *.resS | *.resource) header=0 ;; esac
  for ((i = 0; i < header && i < size; i++)); do
    [[ " $informational " == *" $i "* ]] || echo "$layout|$file|flip|$i|$reader"
  done
  echo "$layout|$file|delete|-|$reader"
  echo "$layout|$file|unreadable|-|$reader"
}

# The undamaged runs must pass cleanly, or nothing below means anything.
for layout in loose packed; do
  export XDG_CONFIG_HOME="$work/config-$layout"
  if ! out="$("$player" --data "$work/base-$layout/Data" --force-api gles3 --frames 3 --screenshot-at 3 --screenshot "$work/base-$layout.png" 2>&1)" ||
    grep -v 'GL_[A-Z0-9]*_' <<<"$out" | grep -qE "$problem|$sanitizer"; then
    echo "mutate-sample.sh: the undamaged $layout sample does not run cleanly:"; echo "$out"; exit 1
  fi
  printf '%s\n' "$out" >"$work/base-$layout.out"
done

{
  for layout in loose packed; do
    while IFS= read -r -d '' path; do
      file="${path#"$work/base-$layout/Data/"}"
      case "$file" in
        StreamingAssets/* | Bundles/*) mutations "$layout" "$file" "$archive_reader" ;;
        "palvo default resources") mutations "$layout" "$file" "$class_reader" ;;
        *) mutations "$layout" "$file" player ;;
      esac
    done < <(find "$work/base-$layout/Data" -type f -print0 | sort -z)
  done
  # The damage families, each damage a run of the player.
  python3 "$damage" list "$tool" "$work/base-loose/Data" | while IFS='|' read -r family file kind arg; do
    layout=loose
    [ "$family" = archive ] && layout=packed
    echo "$layout|$file|$kind|$arg|player|$family"
  done
} | grep -E -- "${only:-.}" >"$results/mutations.txt"

xargs -d '\n' -P "$parallel" -n 1 bash "$self" --run-one <"$results/mutations.txt" >"$results/outcomes.txt"

total=$(wc -l <"$results/outcomes.txt")
echo "mutations run: $total (player runs: $(grep -c ' player ' <"$results/outcomes.txt"); logs in $results/logs)"
for outcome in clear unread crash sanitizer hang silent; do
  printf '  %-15s %s\n' "$outcome" "$(grep -c "^$outcome " "$results/outcomes.txt")"
done
# Outcomes per family (the last word of each outcome line).
printf '%-12s %6s %6s %6s %6s %9s %6s %6s\n' family runs clear unread crash sanitizer hang silent
for family in $(awk '{print $NF}' "$results/outcomes.txt" | sort -u); do
  count() { awk -v f="$family" -v o="$1" '$NF == f && (o == "" || $1 == o)' "$results/outcomes.txt" | wc -l; }
  printf '%-12s %6s %6s %6s %6s %9s %6s %6s\n' "$family" "$(count '')" "$(count clear)" "$(count unread)" "$(count crash)" \
    "$(count sanitizer)" "$(count hang)" "$(count silent)"
done
if grep -qE '^unread ' "$results/outcomes.txt"; then
  echo "unread by format:"
  grep -E '^unread ' "$results/outcomes.txt"
fi
bad=$(grep -cvE '^(clear|unread) ' "$results/outcomes.txt")
if [ "$bad" -ne 0 ]; then
  echo "not clear:"
  grep -vE '^(clear|unread) ' "$results/outcomes.txt" | head -50
  exit 1
fi
exit 0
