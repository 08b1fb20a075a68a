#!/usr/bin/env bash
# The fuzz targets by seed-set name: their programs, the inputs they start from, and where the
# inputs earlier fuzzing stopped on are kept. Sourced by run-fuzz.sh and replay.sh.
#
#   fuzz_sets                          every set, in the order run-fuzz.sh runs them
#   fuzz_program SET                   the program's path below the build folder
#   fuzz_max_len SET                   the longest input run-fuzz.sh lets the fuzzer make
#   fuzz_seeds SET OUT BUILD [TOOL]    writes the set's seeds into OUT (BUILD: the build folder;
#                                      TOOL: palvo-content, for the sets made from the sample)
#   fuzz_findings SET                  the folder of saved findings (may not exist)
fuzz_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

fuzz_sets() {
  echo archive download serialize kovra typename events prefs http bundlecache classes scriptfields webrequest textures mesh shaders audio audioclip audiomixer physics tracking glesupload animation network netreaders netservices gameservice bitstream gi textrendering payload substance media uifield
}

fuzz_program() {
  case "$1" in
    archive) echo Fuzz/Archive/ArchiveFuzzer ;;
    download) echo Fuzz/Archive/ArchiveStreamFuzzer ;;
    serialize) echo Fuzz/Serialize/SerializeReadersFuzzer ;;
    kovra) echo Fuzz/Kovra/KovraMetadataFuzzer ;;
    typename) echo Fuzz/Kovra/KovraTypeNameFuzzer ;;
    events) echo Fuzz/Platform/ScriptedEventsFuzzer ;;
    prefs) echo Fuzz/Platform/PreferencesFuzzer ;;
    http) echo Fuzz/Platform/HTTPResponseFuzzer ;;
    bundlecache) echo Fuzz/Misc/BundleCacheInfoFuzzer ;;
    classes) echo Fuzz/Serialize/EngineClassesFuzzer ;;
    scriptfields) echo Fuzz/Mono/ScriptFieldsFuzzer ;;
    webrequest) echo Fuzz/WebRequest/WebRequestFuzzer ;;
    textures) echo Fuzz/Textures/TexturesFuzzer ;;
    mesh) echo Fuzz/Mesh/MeshReadersFuzzer ;;
    shaders) echo Fuzz/Shaders/ShadersFuzzer ;;
    audio) echo Fuzz/Audio/AudioSoundFuzzer ;;
    audioclip) echo Fuzz/Audio/AudioClipFuzzer ;;
    audiomixer) echo Fuzz/Audio/AudioMixerConstantFuzzer ;;
    physics) echo Fuzz/Physics/PhysicsCookedMeshFuzzer ;;
    tracking) echo Fuzz/Tracking/TrackingReadersFuzzer ;;
    media) echo Fuzz/Media/MediaFuzzer ;;
    glesupload) echo Fuzz/GfxDeviceGLES/GLESUploadFuzzer ;;
    animation) echo Fuzz/Animation/AnimationClipSamplingFuzzer ;;
    network) echo Fuzz/Network/NetworkDispatchFuzzer ;;
    netreaders) echo Fuzz/Network/NetworkReadersFuzzer ;;
    netservices) echo Fuzz/Network/NetworkServicesFuzzer ;;
    gameservice) echo Fuzz/Services/GameServiceFixtureFuzzer ;;
    bitstream) echo Fuzz/Services/ScriptBitStreamFuzzer ;;
    payload) echo Fuzz/Services/PayloadFuzzer ;;
    gi) echo Fuzz/GI/GIBlocksFuzzer ;;
    textrendering) echo Fuzz/TextRendering/TextRenderingFuzzer ;;
    substance) echo Fuzz/Substance/SubstanceFuzzer ;;
    uifield) echo Fuzz/UI/InputFieldFuzzer ;;
    *) return 1 ;;
  esac
}

# At least as long as every seed: run-fuzz.sh raises it to the longest seed, since a seed cut
# short fails the reader's first check and teaches the fuzzer nothing.
fuzz_max_len() {
  case "$1" in
    archive | download) echo 65536 ;;
    serialize) echo 8192 ;;
    kovra) echo 262144 ;;
    typename | bundlecache) echo 1024 ;;
    events | prefs | http | webrequest) echo 4096 ;;
    classes | scriptfields) echo 65536 ;;
    textures) echo 20000 ;;
    mesh) echo 4096 ;;
    shaders) echo 8192 ;;
    audio) echo 4096 ;;
    audioclip) echo 8192 ;;
    audiomixer) echo 8192 ;;
    physics) echo 4096 ;;
    tracking) echo 4096 ;;
    media) echo 65536 ;;
    glesupload) echo 65536 ;;
    animation) echo 8192 ;;
    network | netreaders | netservices) echo 4096 ;;
    gameservice | bitstream | payload) echo 4096 ;;
    gi) echo 8192 ;;
    textrendering) echo 1048576 ;;
    substance) echo 4096 ;;
    uifield) echo 200001 ;;
    *) return 1 ;;
  esac
}

fuzz_findings() {
  echo "$fuzz_root/Fuzz/findings/$1"
}

fuzz_seeds() {
  local set="$1" out="$2" build="$3" tool="${4:-}" f i name
  mkdir -p "$out"
  case "$set" in
    archive)
      # Every archive fixture, with the inputs earlier fuzzing stopped on (fixtures/fuzz).
      find "$fuzz_root/Tests/Archive/fixtures" -type f ! -name '*.py' -exec cp {} "$out"/ \; ;;
    download)
      # Byte 0 picks the chunk sizes and the output's compression.
      i=0
      for f in "$fuzz_root"/Tests/Archive/fixtures/*.palvo*; do
        { printf "\\x$(printf %02x $((i * 37 % 256)))"; cat "$f"; } >"$out/seed-$(basename "$f")"
        i=$((i + 1))
      done ;;
    serialize)
      # Byte 0 picks the reader's block size and byte order. The files that test limits with
      # thousands of nodes stay with the tests.
      # Fuzz/Serialize/seeds holds stored classes written by palvo-content (a global-manager file
      # with only the physics manager: `build --without` every other manager; one with only the
      # script mapper, and the first shared assets holding the sample shaders and materials, both
      # from a build without the other managers, textures, meshes and scripts; and the first
      # shared assets holding only the sample clips, `--clip-version 6`, 5 and 4 without
      # materials, sprites, textures, meshes, shaders, audio clips and scripts).
      for f in "$fuzz_root"/Tests/Serialize/fixtures/*.bin "$fuzz_root"/Fuzz/Serialize/seeds/*.bin; do
        [ "$(stat -c %s "$f")" -le 32768 ] || continue
        { printf '\x10'; cat "$f"; } >"$out/seed-$(basename "$f")"
      done ;;
    kovra)
      cp "$build/Managed/KovraTests/KovraRuntimeTests/Data/Metadata/global-metadata.dat" "$out/seed-test-set.dat" ;;
    typename)
      i=0
      for name in "System.Int32" "N.List\`1[[System.Int32, mscorlib, Version=2.0.0.0, PublicKeyToken=null]]" "N.Outer+Inner\`1[System.String]" \
        "A[*]" "A*&" "A, Lib, Version=1.2.3.4, Culture=neutral" "A, Lib, Colour=red"; do
        printf '%s' "$name" >"$out/seed-$i.txt"
        i=$((i + 1))
      done ;;
    events | prefs | http)
      cp "$fuzz_root/Fuzz/Platform/seeds/$set"/* "$out"/ ;;
    bundlecache)
      cp "$fuzz_root/Fuzz/Misc/seeds/bundlecache"/* "$out"/ ;;
    audio)
      # Small WAV files: 16-bit mono, float stereo, 8-bit mono.
      python3 - "$out" <<'PY' || return 1
import math, struct, sys
def wav(name, channels, rate, tag, bits, body):
    align = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    data = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body
    open(sys.argv[1] + "/" + name, "wb").write(b"RIFF" + struct.pack("<I", len(data)) + data)
wav("mono16.wav", 1, 22050, 1, 16, b"".join(struct.pack("<h", int(8000 * math.sin(i / 5))) for i in range(64)))
wav("stereofloat.wav", 2, 48000, 3, 32, b"".join(struct.pack("<f", 0.25 * math.sin(i / 3)) for i in range(64)))
wav("mono8.wav", 1, 8000, 1, 8, bytes(128 + (i % 16) * 4 for i in range(32)))
PY
      # The program writes a chained Ogg file of two links and a module.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program audio)" >/dev/null 2>&1 || return 1 ;;
    webrequest)
      cp "$fuzz_root/Fuzz/WebRequest/seeds/webrequest"/* "$out"/ ;;
    classes)
      # Every serialized file of the sample, in both byte orders (the little one with the
      # concave-trigger gate, so that every stored collider form is there, and the source probe's
      # audio sources and listener; both with the animation clips, the legacy animation's
      # slider, the walker's Animator and the procedural materials with their textures and
      # archive), level0 with the canvas probe's canvases, groups and renderers, and the default
      # resources holding only the GUI skin and its script, and level0 with the UI canvas's
      # graphics (--ui), its physics raycaster, touch module and the pad's event trigger with its
      # entries.
      [ -n "$tool" ] || { echo "seeds.sh: $set needs palvo-content" >&2; return 1; }
      local sample
      sample="$(mktemp -d)"
      if ! "$tool" build --out "$sample/little" --concave-trigger --animation-clips --legacy-animation --animator --procedural \
        --with ScriptTests.SourceProbe >/dev/null ||
        ! "$tool" build --out "$sample/big" --big-endian --animation-clips --legacy-animation --animator --procedural >/dev/null ||
        ! "$tool" build --out "$sample/canvas" --with ScriptTests.CanvasProbe >/dev/null ||
        ! "$tool" build --out "$sample/skin" --without Texture2D --without Shader --without Mesh --without Font --without Material >/dev/null ||
        ! "$tool" build --out "$sample/ui" --ui >/dev/null; then
        rm -rf "$sample"
        return 1
      fi
      for f in "$sample"/little/Data/* "$sample"/big/Data/* "$sample"/canvas/Data/level0 "$sample/skin/Data/palvo default resources" "$sample"/ui/Data/level0; do
        [ -f "$f" ] || continue
        name="$(basename "$(dirname "$(dirname "$f")")")-$(basename "$f" | tr ' ' '-')"
        cp "$f" "$out/$name"
      done
      rm -rf "$sample"
      # The clips stored as older versions, which the checked reader converts.
      cp "$fuzz_root"/Fuzz/Serialize/seeds/sharedassets0-clips-*.bin "$out"/ ;;
    scriptfields)
      # The program writes every script class's default instance.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program scriptfields)" >/dev/null 2>&1 || return 1 ;;
    textures)
      # One input per compressed format (16x16, patterned data) and a few blitter format pairs.
      for i in $(seq 0 28) 29 40 77 200 255; do
        { printf "\\x$(printf %02x "$i")\\x0f\\x0f\\x5a"; head -c 1100 /dev/zero | tr '\0' '\125'; } >"$out/seed-$i"
      done
      # A stored 2x2 RGBA32 Texture2D, native order (byte 0 = 255 selects the texture readers).
      { printf '\377\000\000\000\000\000\002\000\000\000\002\000\000\000\020\000\000\000\004\000\000\000\001\000\000\000'
        printf '\001\001\000\000\001\000\000\000\002\000\000\000\001\000\000\000\001\000\000\000'
        head -c 16 /dev/zero; printf '\020\000\000\000'; head -c 16 /dev/zero | tr '\0' '\125'; head -c 12 /dev/zero; } >"$out/seed-texture2d"
      # A 2x2 RGB PNG for the image loader (byte 0 = 254), chunks assembled with zlib.
      python3 - "$out/seed-png" <<'PY' || return 1
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
raw = b"\0\xff\0\0\0\xff\0" + b"\0\0\0\xff\xff\xff\0"
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(b"\xfe\x00" + png)
PY
      ;;
    audioclip)
      # The program writes a WAV clip, a tracker clip and a chained-Ogg clip, each followed by its data.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program audioclip)" >/dev/null 2>&1 || return 1 ;;
    audiomixer)
      # The program writes a tree of groups with effects, sends and snapshots, and a lone master.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program audiomixer)" >/dev/null 2>&1 || return 1 ;;
    mesh)
      # The program writes the quads (triangles, strip, compressed) in each reader's form.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program mesh)" >/dev/null 2>&1 || return 1 ;;
    shaders)
      # The program writes the shader forms and stored records; the content tool's texts follow.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program shaders)" >/dev/null 2>&1 || return 1
      for f in "$fuzz_root"/Tools/palvo-content/Shaders/*.shader; do
        [ -f "$f" ] || continue
        { printf '\x00'; cat "$f"; } >"$out/seed-$(basename "$f" .shader | tr ' ' '-')"
      done ;;
    physics)
      # The program writes the sample's quads cooked as triangle meshes and as hulls.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program physics)" >/dev/null 2>&1 || return 1 ;;
    substance)
      # The program writes the content tool's "Stone" assembly and the cache file the system writes for its checker.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program substance)" >/dev/null 2>&1 || return 1 ;;
    gi)
      # The program writes the builder's blocks of two facing patches and a probe, each through both streams.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program gi)" >/dev/null 2>&1 || return 1 ;;
    tracking)
      # The program writes two small data sets and three poses.txt files (byte 0: 0 data set, 1 poses).
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program tracking)" >/dev/null 2>&1 || return 1 ;;
    media)
      # The program writes two movies, a YUYV and an MJPEG buffer (byte 0: 0 movie, 1 YUYV, 2 MJPEG).
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program media)" >/dev/null 2>&1 || return 1 ;;
    glesupload)
      # The sample's serialized files that hold textures and meshes, whole.
      [ -x "$tool" ] || return 1
      "$tool" build --out "$out.sample" >/dev/null || return 1
      PALVO_FUZZ_WRITE_SEEDS="$out" PALVO_FUZZ_SAMPLE="$out.sample/Data" "$build/$(fuzz_program glesupload)" >/dev/null 2>&1
      i=$?
      rm -rf "$out.sample"
      [ "$i" = 0 ] || return 1 ;;
    animation)
      # The program writes each clip of the sample's first shared assets (built with the clips) as
      # one seed: the clip's stored bytes in the native byte order.
      [ -n "$tool" ] || { echo "seeds.sh: $set needs palvo-content" >&2; return 1; }
      local clips
      clips="$(mktemp -d)"
      if ! "$tool" build --out "$clips" --animation-clips >/dev/null ||
        ! PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program animation)" "$clips/Data/sharedassets0.assets" >/dev/null 2>&1; then
        rm -rf "$clips"
        return 1
      fi
      rm -rf "$clips" ;;
    network)
      # Byte 0 the role (0 awaiting the reply, 1 server, 2 client); then packets of a sender byte,
      # a length byte and the bytes: a handshake request and reply, a departure, a batch request
      # and a batch as remote calls, a timestamped state identifier, an unknown identifier.
      printf '\x01\x01\x05\x83\x01\x00\x00\x00\x01\x01\x13\x01\x26\x0b\x17__RPCRequestViewIDBatch\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x01\x14' >"$out/seed-server" &&
      printf '\x00\x00\x1d\x81\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x32\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00' >"$out/seed-reply" &&
      printf '\x02\x00\x2a\x0b\x17__RPCReceiveViewIDBatch\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20\x00\x00\x00\x07\x00\x00\x00\x00\x0c\x1b\x00\x00\x00\x00\x00\x00\x00\x00\x7f\x40\x00\x01\x01\xc8\x00\x01\x13' >"$out/seed-client" ;;
    netreaders)
      # A reliable view's update against a zero initial state (x changed to 1.5); an unreliable
      # view's state cut inside a float; RPC arguments (int, string, Vector3[] of count 2^31);
      # an instantiation of the prefab with two view IDs, and one claiming 2^31 IDs.
      printf '\x00\x03\x80\x00\x60\x1f\x80\x00' >"$out/seed-state" &&
      printf '\x00\x00\x00\x00\x80\x3f\x00\x00' >"$out/seed-cut" &&
      printf '\x01\x03\x01\x03\x0f\x07\x00\x00\x00\x02\x00\x00\x00hi\x00\x00\x00\x80' >"$out/seed-arguments" &&
      printf '\x02\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x02\x00\x00\x00\x4c\x80\x4c\xc0' >"$out/seed-instantiate" &&
      printf '\x02\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\xff\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x80' >"$out/seed-count" ;;
    netservices)
      # Master: a host list of one column and one row, a row identifier, a redirect, a text
      # claiming 1000 bytes. Proxy: a relayed handshake, a relay-port reply. NAT: 69 with a GUID,
      # 74 initiated. Formats: a row removal; a client init claiming a 2^40-byte password.
      printf '\x00\x4e\x01\x00\x00\x00\x01\x00\x00\x00n\x00\x01\x00\x00\x00\x07\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\xf0\x3f' >"$out/seed-hosts" &&
      printf '\x00\xc8\x07\x00\x00\x00' >"$out/seed-identifier" &&
      printf '\x00\xc9\x80\xff\xff\xfe\xaa\x5b\x80\xff\xff\xfe\x55\xc3' >"$out/seed-redirect" &&
      printf '\x00\xca\xe8\x03\x00\x00hello' >"$out/seed-text" &&
      printf '\x01\x00\x80\xff\xff\xfe\x50\xc3\x83\x01\x00\x00\x00\x01\x00\x00\x00' >"$out/seed-relayed" &&
      printf '\x01\x01\x01\x00\x00\x00\x30\x2a' >"$out/seed-relayport" &&
      printf '\x02\x00\x2a\x00\x00\x00\x00\x00\x00\x00' >"$out/seed-nat69" &&
      printf '\x02\x03\x01\x80\xff\xff\xfe\x50\xc3' >"$out/seed-nat74" &&
      printf '\x03\x4d\x01\x00\x00\x00x\x00\x00\x00\x00\x07\x00\x00\x00' >"$out/seed-removal" &&
      printf '\x03\x84\x01\x00\x00\x00\x80\xff\xff\xfe\xab\x61\x80\x00\x00\x00\x00\x00\x01\x00\x00' >"$out/seed-password" ;;
    gameservice)
      printf 'player A1 Alice\nfriend B2 Bob\nfriend C3 Carol\n' >"$out/seed-alice" &&
      printf '# a service with everything\nplayer A1 Alice Smith\nunderage\nuser D4 Dan\nachievement a1 50 1000 completed hidden\ndescription a1 10 hidden First Steps\nleaderboard board The Board\nscore board A1 9 0\nfail reset\n' >"$out/seed-full" ;;
    payload)
      # A payload with an alert dictionary, data, a date and a nested array; one nested too deep.
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>Hi</string><key>show-view</key><false/></dict><key>badge</key><integer>3</integer><key>sound</key><string>ping</string></dict><key>id</key><integer>42</integer><key>blob</key><data>AQID</data><key>when</key><date>2001-01-02T00:00:00Z</date><key>list</key><array><real>0.5</real><array/></array></dict></plist>\n' >"$out/seed-payload" &&
      python3 -c 'import sys; sys.stdout.write("<plist><dict><key>k</key>" + "<array>" * 70 + "</array>" * 70 + "</dict></plist>")' >"$out/seed-deep" ;;
    bitstream)
      # Kinds then the stream: an int, a text of 2 bytes, a bool; a scene view ID (5, prefix 3); a
      # text claiming 2^31 bytes.
      printf '\x03\x03\x08\x00\x2a\x00\x00\x00\x02\x00\x00\x00hi\x80' >"$out/seed-values" &&
      printf '\x01\x07\x0c\x14' >"$out/seed-view" &&
      printf '\x01\x08\x00\x00\x00\x80hi' >"$out/seed-claim" ;;
    textrendering)
      # The program writes the content tool's built-in font (and the same cut short), a small
      # fixed font for both readers, and a markup text.
      PALVO_FUZZ_WRITE_SEEDS="$out" "$build/$(fuzz_program textrendering)" >/dev/null 2>&1 || return 1 ;;
    uifield)
      # Byte 0: the line type (mod 3) and the custom type's validation (/ 3); then UTF-16LE units.
      # Words each type admits in part; controls, a carriage return and end-of-text; a line feed
      # past the limit in a submitting field; lone and paired surrogates; 100,000 units of them all.
      python3 - "$out" <<'PY' || return 1
import sys
def seed(name, selector, text):
    open(sys.argv[1] + "/" + name, "wb").write(bytes([selector]) + text.encode("utf-16-le", "surrogatepass"))
seed("seed-words", 0, "Palvo 123 -4.5")
seed("seed-number", 3, "-12.5.3-4--7")
seed("seed-name", 12, "o'neil  van DER  ber'g \u00e9mile")
seed("seed-address", 15, "a.b..c@@d!#$%&'*+-/=?^_{|}~ e")
seed("seed-controls", 2, "a\r\nb\x03c\td\x00e\x1b\x7ff")
seed("seed-submit", 1, "abcdefghijk\nlm")
seed("seed-surrogates", 0, "\ud800x\udc00\U0001F600\ud83d")
units = ("Ab1-. '@\r\n\udfff\ud800\U0001F600z" * 7143).encode("utf-16-le", "surrogatepass")[:200000]
open(sys.argv[1] + "/seed-long", "wb").write(bytes([9]) + units)
PY
      ;;
    *) echo "seeds.sh: unknown set '$set'" >&2; return 1 ;;
  esac
}
