#!/usr/bin/env bash
# The sample's "UI" canvas (--ui) in the player on ES 3.2 and ES 2.0. With ScriptTests.UICoreProbe
# its four lines exactly and exit 0; the pictures read from the top left of the 480 x 640 screen,
# each point within 2:
#   (60, 580) Swatch: blue once the probe's third Update coloured it (display-link frame 1 already
#   comes after that Update: two player loops run before it), red in the sample without the probe;
#   (160, 580) Glass: green at alpha byte 128 over the background (49, 77, 121) -> (24, 166, 60);
#   (215, 580) and (225, 580): the background (Shrunk, 10 units narrower than nothing, draws
#   nothing); (305, 615) Panel's blue cell of the stretched centre below (Sizer is no graphic).
# With ScriptTests.MaskProbe its four lines exactly and, at frame 3, Swatch's black shadow 10 units
# right and down ((105, 590) and (60, 625)), the images under the stencil
# mask "Mask" (20, 120, 80, 80; its own graphic not shown) and the rectangle mask "Clip"
# (200, 120, 80, 80): "Inside" green only inside the mask, "Clipped" magenta only inside the clip,
# "Gone" (wholly outside the clip) nowhere; the background (49, 77, 121) around them. "Panel"
# (260, 20, 200, 100) nine-slices "Button" (32 x 16 texels of "Checker", 8-texel cells, red at the
# bottom left alternating with blue; borders of 4): its corners and edges keep their texels, the
# centre stretches texels 4 to 28 by 4 to 12. "Raw" (380, 140, 80, 80) shows "Checker"'s bottom-left
# quarter: 2 x 2 cells, red at the bottom left.
# With ScriptTests.UIEventProbe and three taps (on Swatch, a drag of Glass whose first move is 8
# pixels, on Sign): its four lines exactly, and at frame 40 the world canvas's yellow "Sign" at
# (76, 58) with the background at (40, 58) and (76, 80).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../Classes/player_sample.sh" "$@"
build_sample s --ui --with ScriptTests.UICoreProbe
build_sample plain --ui
build_sample masks --ui --with ScriptTests.MaskProbe

expected="probe: UICoreProbe registry UI holds Glass, Shrunk, Swatch
probe: UICoreProbe Sizer calc-h set-h calc-v set-v
probe: UICoreProbe after update 1 populated Glass 4, Swatch 4
probe: UICoreProbe after update 3 populated Swatch 4"
masked="probe: MaskProbe Inside depth 1 ref 1 Keep Equal read 1 write 0 colour 15
probe: MaskProbe Mask write ref 1 Replace Always colour 0, restore ref 1 Zero Always colour 0
probe: MaskProbe Clip rect (-40, -200, 80, 80) valid True, Clipped culled False, Gone culled True
probe: MaskProbe stencil cache 3 materials"
maskPixels=("60,580 255 0 0" "105,590 0 0 0" "60,625 0 0 0" "80,460 0 255 0" "140,460 49 77 121" "80,420 49 77 121" "40,500 49 77 121"
  "260,460 255 0 255" "320,460 49 77 121" "260,420 49 77 121" "320,500 49 77 121"
  "262,618 255 0 0" "328,593 0 0 255" "392,593 255 0 0" "328,547 255 0 0" "392,547 0 0 255" "458,522 255 0 0" "458,618 0 0 255"
  "400,480 255 0 0" "440,480 0 0 255" "400,440 0 0 255" "440,440 255 0 0")
rest=("160,580 24 166 60" "215,580 49 77 121" "225,580 49 77 121" "305,615 0 0 255")

run() { # API SAMPLE FRAME PNG
  local api="$1" sample="$2" frame="$3" png="$4" env=() rc
  rm -f "$png"
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  out="$(env "${env[@]}" "$player" --data "$tmp/$sample/Data" --force-api "$api" --size 240x320 --scale 2 --frames 6 \
    --screenshot-at "$frame" --screenshot "$png" 2>&1)"; rc=$?
  if [ "$rc" != 0 ]; then bad="$bad (exit $rc)"; fi
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
}

for api in gles3 gles2; do
  for frame in 2 6; do
    bad=""
    run "$api" s "$frame" "$tmp/u$frame.png"
    if [ "$(grep '^probe: UICoreProbe' <<<"$out")" != "$expected" ]; then bad="$bad (probe lines: $(grep '^probe: UICoreProbe' <<<"$out"))"; fi
    [ -f "$tmp/u$frame.png" ] && check_pixels "$tmp/u$frame.png" 480 640 "60,580 0 0 255" "${rest[@]}"
    if [ -n "$bad" ]; then echo "FAIL $api u$frame:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api u$frame"; fi
  done
  bad=""
  run "$api" plain 2 "$tmp/plain.png"
  [ -f "$tmp/plain.png" ] && check_pixels "$tmp/plain.png" 480 640 "60,580 255 0 0" "${rest[@]}"
  if [ -n "$bad" ]; then echo "FAIL $api without the probe:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api without the probe"; fi
  bad=""
  run "$api" masks 3 "$tmp/m3.png"
  if [ "$(grep '^probe: MaskProbe' <<<"$out")" != "$masked" ]; then bad="$bad (probe lines: $(grep '^probe: MaskProbe' <<<"$out"))"; fi
  [ -f "$tmp/m3.png" ] && check_pixels "$tmp/m3.png" 480 640 "${maskPixels[@]}"
  if [ -n "$bad" ]; then echo "FAIL $api masks:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api masks"; fi
done

# With ScriptTests.UILayoutProbe: the canvas scaler's factor on "UI" (1 upright against 480 x 640,
# 4/3 once the screen turns to 640 x 480) and "Menu"'s three items placed by its vertical group
# (10, 300, 100, 130; padding 5, spacing 10): red, green and blue at y 215-245, 255-285, 295-325
# from the top, x 15-105. Turned at frame 5, the frame-12 picture is 640 x 480 and Swatch is
# scaled by 4/3 to x 27-133, y 347-453 (unscaled that point would be Glass).
# "Card" (10, 250, 100, 40) is white at y 350-390 from the top; its "Label" is fitted to "Palvo" in
# "Mono" 20 (5 advances of 12 px, a line of 23), so its black glyphs lie in x 15-75, y 358-382 and
# nothing dark lies right of x 80 on the card.
dark_count() { # PNG X0 X1 Y0 Y1: pixels in the box (inclusive) with every channel below 128
  python3 - "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import read_rows
w, h, rows = read_rows(sys.argv[2])
x0, x1, y0, y1 = map(int, sys.argv[3:7])
print(sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if max(rows[y][3 * x:3 * x + 3]) < 128))
PY
}
check_label() { # PNG
  local inside beyond
  inside="$(dark_count "$here" "$1" 15 75 358 382)" || { bad="$bad (cannot count the label's pixels)"; return; }
  beyond="$(dark_count "$here" "$1" 81 108 352 388)" || { bad="$bad (cannot count the card's pixels)"; return; }
  [ "$inside" -ge 100 ] || bad="$bad (label: $inside dark pixels in x 15-75, y 358-382, want at least 100)"
  [ "$beyond" = 0 ] || bad="$bad (label: $beyond dark pixels on the card beyond x 80)"
}
build_sample layout --ui --with ScriptTests.UILayoutProbe
laidOut="probe: UILayoutProbe scale 1.00
probe: UILayoutProbe Menu (50, -20) (50, -60) (50, -100), 90 x 30
probe: UILayoutProbe Label 60 x 23"
echo "5 orient 3" >"$tmp/turn.txt"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/l.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/layout/Data" --force-api "$api" --size 240x320 --scale 2 --frames 3 \
    --screenshot-at 3 --screenshot "$tmp/l.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: UILayoutProbe' <<<"$out")" != "$laidOut" ]; then bad="$bad (probe lines: $(grep '^probe: UILayoutProbe' <<<"$out"))"; fi
  [ -f "$tmp/l.png" ] && check_pixels "$tmp/l.png" 480 640 "60,230 255 0 0" "60,270 0 255 0" "60,310 0 0 255" "95,370 255 255 255" "12,370 255 255 255"
  [ -f "$tmp/l.png" ] && check_label "$tmp/l.png"
  if [ -n "$bad" ]; then echo "FAIL $api layout:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api layout"; fi
done
bad=""
rm -f "$tmp/t.png"
out="$("$player" --data "$tmp/layout/Data" --force-api gles3 --size 240x320 --scale 2 --frames 12 --events "$tmp/turn.txt" \
  --screenshot-at 12 --screenshot "$tmp/t.png" 2>&1)" || bad="$bad (exit $?)"
if [ "$(grep '^probe: UILayoutProbe' <<<"$out")" != "$laidOut
probe: UILayoutProbe scale 1.33" ]; then bad="$bad (probe lines: $(grep '^probe: UILayoutProbe' <<<"$out"))"; fi
[ -f "$tmp/t.png" ] && check_pixels "$tmp/t.png" 640 480 "120,440 255 0 0"
if [ -n "$bad" ]; then echo "FAIL gles3 turned layout:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   gles3 turned layout"; fi
build_sample events --ui --with ScriptTests.UIEventProbe
cat >"$tmp/taps.txt" <<'EOF2'
10 touch 0 began 30 290
11 touch 0 ended 30 290
20 touch 0 began 80 290
21 touch 0 moved 84 290
22 touch 0 moved 90 290
23 touch 0 ended 90 290
30 touch 0 began 38 29
31 touch 0 ended 38 29
EOF2
tapped="probe: UIEventProbe selected Glass; hits (80, 180): Inside Mask; (140, 180): none; (260, 180): Clipped; (76, 582): Sign 7.35
probe: UIEventProbe Swatch: enter down(1) initialize-drag up click exit
probe: UIEventProbe Glass: enter down(1) initialize-drag begin-drag drag drag up click end-drag exit
probe: UIEventProbe Sign: enter down(1) initialize-drag up click exit, distance 7.35"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/e.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/events/Data" --force-api "$api" --size 240x320 --scale 2 --frames 40 --events "$tmp/taps.txt" \
    --screenshot-at 40 --screenshot "$tmp/e.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: UIEventProbe' <<<"$out")" != "$tapped" ]; then bad="$bad (probe lines: $(grep '^probe: UIEventProbe' <<<"$out"))"; fi
  [ -f "$tmp/e.png" ] && check_pixels "$tmp/e.png" 480 640 "76,58 255 255 0" "40,58 49 77 121" "76,80 49 77 121"
  if [ -n "$bad" ]; then echo "FAIL $api events:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api events"; fi
done
# With ScriptTests.ControlsProbe and controls.txt (window points, half the screen's): finger 0 holds
# "Play" (130, 560, 60, 60) from frame 10 to 30, finger 1 taps "Sound" (210, 560), finger 2 taps
# "Volume" (130, 500, 200, 30) at canvas x 280 (150/200 = 0.75), then right adds the step 0.1 and up
# from Volume's top centre (230, 530) finds Sound (60/3700) before Play (60/8500). At frame 25,
# from the top left: Play pressed (200), Sound's check faded out (its white), the fill red to
# x 280, Volume highlighted beyond it (128 x 245/255 = 123).
build_sample controls --ui --with ScriptTests.ControlsProbe
printf '%s\n' "10 touch 0 began 80 25" "12 touch 1 began 120 25" "13 touch 1 ended 120 25" "14 touch 2 began 140 62" \
  "15 touch 2 ended 140 62" "30 touch 0 ended 80 25" "40 key right down" "41 key right up" "45 key up down" "46 key up up" >"$tmp/controls.txt"
controlled="probe: ControlsProbe selected Glass
probe: ControlsProbe selected Play
probe: ControlsProbe selected Sound
probe: ControlsProbe Sound False
probe: ControlsProbe Volume 0.75
probe: ControlsProbe selected Volume
probe: ControlsProbe Play clicked
probe: ControlsProbe Volume 0.85
probe: ControlsProbe selected Sound"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/c.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/controls/Data" --fixed-fps 60 --force-api "$api" --size 240x320 --scale 2 --frames 50 \
    --events "$tmp/controls.txt" --screenshot-at 25 --screenshot "$tmp/c.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: ControlsProbe' <<<"$out")" != "$controlled" ]; then bad="$bad (probe lines: $(grep '^probe: ControlsProbe' <<<"$out"))"; fi
  [ -f "$tmp/c.png" ] && check_pixels "$tmp/c.png" 480 640 "160,50 200 200 200" "240,50 255 255 255" "250,125 255 0 0" "310,125 123 123 123"
  if [ -n "$bad" ]; then echo "FAIL $api controls:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api controls"; fi
done
# With ScriptTests.TriggerProbe and pad.txt (window points): a tap on the picture's centre
# (240, 320) reaches "Pad" through the physics raycaster (its front face 2.43 along the ray from the
# near plane, at (0, 2.57, -2.07), normal (0, 0.71, -0.71)); a tap at (160, 174) clicks the probe's
# factory-made button (160 x 30 at x 80-240, y 160-190 from the top left), which slices "Button"
# (4-texel borders; its centre 6.333 px a texel across, 2.75 px down): (90, 182) is texel
# (5.0, 5.3), red; (230, 182) texel (27.1, 5.3), blue; (230, 166) texel (27.1, 11.1), red. The pad
# draws nothing: the centre is what the same run shows without the probe.
build_sample trigger --ui --with ScriptTests.TriggerProbe
printf '%s\n' "10 touch 0 began 120 160" "11 touch 0 ended 120 160" "20 touch 0 began 80 87" "21 touch 0 ended 80 87" >"$tmp/pad.txt"
triggered="probe: TriggerProbe module StandaloneInputModule
probe: TriggerProbe Pad enter, distance 2.43
probe: TriggerProbe Pad click at y 2.57 z -2.07, normal y 0.71 z -0.71
probe: TriggerProbe Default clicked"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/p0.png" "$tmp/p1.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/plain/Data" --force-api "$api" --size 240x320 --scale 2 --frames 30 --events "$tmp/pad.txt" \
    --screenshot-at 5 --screenshot "$tmp/p0.png" 2>&1)" || bad="$bad (exit without the probe $?)"
  centre="$(python3 "$here/png_pixels.py" "$tmp/p0.png" 240,320 2>&1 | tail -n +2)" || bad="$bad (cannot read the picture without the probe)"
  out="$(env "${env[@]}" "$player" --data "$tmp/trigger/Data" --force-api "$api" --size 240x320 --scale 2 --frames 30 --events "$tmp/pad.txt" \
    --screenshot-at 5 --screenshot "$tmp/p1.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: TriggerProbe' <<<"$out")" != "$triggered" ]; then bad="$bad (probe lines: $(grep '^probe: TriggerProbe' <<<"$out"))"; fi
  [ -f "$tmp/p1.png" ] && check_pixels "$tmp/p1.png" 480 640 "90,182 255 0 0" "230,182 0 0 255" "230,166 255 0 0" "$centre"
  if [ -n "$bad" ]; then echo "FAIL $api trigger:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api trigger"; fi
done
# With ScriptTests.UIFieldProbe and field.txt (window points, half the screen's): a tap on "Name"
# (120, 210, 130, 30), "Palvo1234" typed into the shown keyboard (cut to the limit 8), done; a tap
# on "Pin" (120, 250), "12a3" typed (the 'a' refused), done. Its four lines exactly and, at frame 115,
# from the top left: the 3-wide black caret after "Palvo123" (96 wide from x 125) at x 221-224 of
# the line y 404-427, the field beyond it (white, tinted by the highlighted colour 245/255 of the
# selected field), and the label's dark glyphs in x 125-220. With text-cancel instead of Name's
# text-done the text of its activation comes back.
build_sample fields --ui --with ScriptTests.UIFieldProbe
printf '%s\n' "100 touch 0 began 92 207" "101 touch 0 ended 92 207" "110 text Palvo1234" "120 text-done" "130 touch 0 began 92 187" \
  "131 touch 0 ended 92 187" "140 text 12a3" "150 text-done" >"$tmp/field.txt"
sed 's/^120 text-done$/120 text-cancel/' "$tmp/field.txt" >"$tmp/field-cancel.txt"
typed="probe: UIFieldProbe Name changed 'Palvo123'
probe: UIFieldProbe Name end 'Palvo123'
probe: UIFieldProbe Pin changed '123', shown '***'
probe: UIFieldProbe Pin end '123'"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/f.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/fields/Data" --fixed-fps 60 --force-api "$api" --size 240x320 --scale 2 --frames 160 \
    --events "$tmp/field.txt" --screenshot-at 115 --screenshot "$tmp/f.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: UIFieldProbe' <<<"$out")" != "$typed" ]; then bad="$bad (probe lines: $(grep '^probe: UIFieldProbe' <<<"$out"))"; fi
  [ -f "$tmp/f.png" ] && check_pixels "$tmp/f.png" 480 640 "222,415 0 0 0" "240,415 245 245 245"
  if [ -f "$tmp/f.png" ]; then
    glyphs="$(dark_count "$here" "$tmp/f.png" 125 220 404 426)" || glyphs=0
    [ "$glyphs" -ge 100 ] || bad="$bad (label: $glyphs dark pixels in x 125-220, y 404-426, want at least 100)"
  fi
  if [ -n "$bad" ]; then echo "FAIL $api fields:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api fields"; fi
done
bad=""
out="$("$player" --data "$tmp/fields/Data" --fixed-fps 60 --force-api gles3 --size 240x320 --scale 2 --frames 160 \
  --events "$tmp/field-cancel.txt" 2>&1)" || bad="$bad (exit $?)"
if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
if [ "$(grep '^probe: UIFieldProbe Name ' <<<"$out" | tail -2)" != "probe: UIFieldProbe Name changed ''
probe: UIFieldProbe Name end ''" ]; then bad="$bad (probe lines: $(grep '^probe: UIFieldProbe' <<<"$out"))"; fi
if [ -n "$bad" ]; then echo "FAIL gles3 cancelled field:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   gles3 cancelled field"; fi
# With ScriptTests.ScrollProbe and scroll.txt (window points): finger 0 drags "Scroll" (260, 240,
# 100, 150) 100 pixels up in 20-pixel moves; the drag starts at the first, so "List" moves 80 and
# its top lies at y 170 from the top instead of 250. At frame 58, from the top left: blue, red,
# blue and red stripes at y 260, 295, 345 and 385; above the view (clipped) the background; the
# bar's white handle (a third long, 0.489-0.822 from the bottom) at y 300 and the grey track above
# and below it. The taps then open "Choice" and pick "Blue".
build_sample scroll --ui --with ScriptTests.ScrollProbe
printf '%s\n' "50 touch 0 began 155 175" "51 touch 0 moved 155 165" "52 touch 0 moved 155 145" "53 touch 0 moved 155 125" \
  "54 touch 0 ended 155 125" "60 touch 0 began 215 87" "61 touch 0 ended 215 87" "70 touch 0 began 210 123" "71 touch 0 ended 210 123" >"$tmp/scroll.txt"
scrolled="probe: ScrollProbe Scroll 0.73, bar 0.73
probe: ScrollProbe Choice list 3 items, Red on
probe: ScrollProbe Choice 2 Blue
probe: ScrollProbe Choice list gone"
for api in gles3 gles2; do
  bad=""
  env=()
  [ "$api" = gles2 ] && env=(MESA_GLES_VERSION_OVERRIDE=2.0)
  rm -f "$tmp/v.png"
  out="$(env "${env[@]}" "$player" --data "$tmp/scroll/Data" --fixed-fps 30 --force-api "$api" --size 240x320 --scale 2 --frames 90 \
    --events "$tmp/scroll.txt" --screenshot-at 58 --screenshot "$tmp/v.png" 2>&1)" || bad="$bad (exit $?)"
  if grep -q "AddressSanitizer\|runtime error\|OpenGLES error\|Exception" <<<"$out"; then bad="$bad (a sanitizer report, GL error or exception)"; fi
  if [ "$(grep '^probe: ScrollProbe' <<<"$out")" != "$scrolled" ]; then bad="$bad (probe lines: $(grep '^probe: ScrollProbe' <<<"$out"))"; fi
  [ -f "$tmp/v.png" ] && check_pixels "$tmp/v.png" 480 640 "310,260 0 0 255" "310,295 255 0 0" "310,345 0 0 255" "310,385 255 0 0" \
    "310,240 49 77 121" "370,300 255 255 255" "370,265 64 64 64" "370,340 64 64 64"
  if [ -n "$bad" ]; then echo "FAIL $api scroll:$bad"; grep -v "GL_" <<<"$out" | tail -20; fail=1; else echo "ok   $api scroll"; fi
done
exit $fail
