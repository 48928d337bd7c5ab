#!/usr/bin/env bash
# Broken vertex_lighting.fx files end to end, headless. A file the compiler rejects gives
# the start-up box (headline, empty line, the compiler's messages on standard error without
# a display); a file that still loads gives working frames (the cornflower background, the
# cube where its technique exists). Every run exits with code 0 within a few seconds: a
# hang is killed and counted as a failure.
source "$(dirname "$0")/lib.sh"
unset DISPLAY

HEADLINE="Error: Application initialization failed!"
ORIGINAL="$LUMAVEIL_SOURCE/content/vertex_lighting.fx"
FX="$E2E_TMP/content/vertex_lighting.fx"
SECONDS_PER_RUN=10
failures=0

fresh_content() {
  rm -rf "$E2E_TMP/content"
  cp -r "$LUMAVEIL_SOURCE/content" "$E2E_TMP/content"
}

# run_demo [SCRIPT]: runs the demo in $E2E_TMP/content; sets CODE and ELAPSED_MS, leaves
# standard error in $E2E_TMP/stderr.
run_demo() {
  local start end
  start="$(date +%s%N)"
  CODE=0
  (cd "$E2E_TMP/content" &&
    env ${1:+LUMAVEIL_SCRIPT="$1"} LUMAVEIL_FRAME_MS=16 timeout -s KILL 30 "$LUMAVEIL_BUILD/lumaveil") \
    >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" || CODE=$?
  end="$(date +%s%N)"
  ELAPSED_MS=$(((end - start) / 1000000))
}

failed() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

ran_in_time() {
  [ "$CODE" -eq 0 ] || { failed "$1" "exit code $CODE after ${ELAPSED_MS} ms"; return 1; }
  [ "$ELAPSED_MS" -le $((SECONDS_PER_RUN * 1000)) ] || { failed "$1" "took ${ELAPSED_MS} ms"; return 1; }
}

# expect_box NAME FIRST_MESSAGE_PREFIX: the current $FX is rejected. Standard error holds the
# headline, an empty line and at least one message; every message has the compiler's
# "file(line,col): error Xnnnn: text" shape, and the first starts with the given prefix.
expect_box() {
  local name="$1" prefix="$2"
  run_demo
  ran_in_time "$name" || return 0
  local line1 line2 first
  line1="$(sed -n 1p "$E2E_TMP/stderr")"
  line2="$(sed -n 2p "$E2E_TMP/stderr")"
  first="$(sed -n 3p "$E2E_TMP/stderr")"
  if [ "$line1" != "$HEADLINE" ] || [ -n "$line2" ]; then
    failed "$name" "no start-up box: $(head -c 300 "$E2E_TMP/stderr" | tr '\n' '|')"
  elif [ "${first#"$prefix"}" = "$first" ]; then
    failed "$name" "first message $(printf %q "$first"), expected it to start with $(printf %q "$prefix")"
  elif tail -n +3 "$E2E_TMP/stderr" | grep -qvE '^[A-Za-z0-9_./-]+\([0-9]+,[0-9]+\): (error|warning) X[0-9]{4}: .'; then
    failed "$name" "a message without the compiler's shape: $(tail -n +3 "$E2E_TMP/stderr" |
      grep -vE '^[A-Za-z0-9_./-]+\([0-9]+,[0-9]+\): (error|warning) X[0-9]{4}: .' | head -1 | cut -c1-200)"
  else
    echo "ok   $name (${ELAPSED_MS} ms)"
  fi
}

# colour PNG X Y: the frame's colour at (X, Y) as "R,G,B".
colour() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# expect_frames NAME CUBES: the current $FX loads. Frames are shot with the directional,
# point and spot light techniques; CUBES is three letters, y where the cube must be drawn
# and n where its technique is missing and only the background may show.
expect_frames() {
  local name="$1" cubes="$2"
  cat >"$E2E_TMP/frames.script" <<SCRIPT
frame 4 shot $E2E_TMP/light0.png
frame 5 key space
frame 8 shot $E2E_TMP/light1.png
frame 9 key space
frame 12 shot $E2E_TMP/light2.png
frame 13 close
SCRIPT
  rm -f "$E2E_TMP"/light?.png
  run_demo "$E2E_TMP/frames.script"
  ran_in_time "$name" || return 0
  if [ -s "$E2E_TMP/stderr" ]; then
    failed "$name" "unexpected output: $(head -c 300 "$E2E_TMP/stderr" | tr '\n' '|')"
    return 0
  fi
  local i png width height centre corner
  for i in 0 1 2; do
    png="$E2E_TMP/light$i.png"
    [ -f "$png" ] || { failed "$name" "frame of light type $i not written"; return 0; }
    width="$(identify -format %w "$png")"
    height="$(identify -format %h "$png")"
    corner="$(colour "$png" 3 $((height - 4)))"
    centre="$(colour "$png" $((width / 2)) $((height / 2)))"
    [ "$corner" = "100,149,237" ] || { failed "$name" "light type $i: background is $corner"; return 0; }
    if [ "${cubes:$i:1}" = y ] && [ "$centre" = "100,149,237" ]; then
      failed "$name" "light type $i: no cube drawn"
      return 0
    elif [ "${cubes:$i:1}" = n ] && [ "$centre" != "100,149,237" ]; then
      failed "$name" "light type $i: a cube ($centre) without its technique"
      return 0
    fi
  done
  echo "ok   $name (${ELAPSED_MS} ms)"
}

# edit_fx PYTHON: rewrites $FX from the original with the Python expression over `s`.
edit_fx() {
  python3 - "$ORIGINAL" "$FX" "$1" <<'PY'
import re, sys
s = open(sys.argv[1]).read()
s = eval(sys.argv[3])
open(sys.argv[2], "w").write(s)
PY
}

# >>syntax errors
fresh_content
edit_fx 's[:s.rindex("}")]'
expect_box "the last brace missing" "vertex_lighting.fx(247,1): error X3000: "
edit_fx 's + "/* never closed\n"'
expect_box "a comment never closed" "vertex_lighting.fx(248,1): error X1005: "
edit_fx 's.replace("float3 dirView = mul(float4(light.dir", "float3 dirView = mul(float4(lite.dir")'
expect_box "an undeclared identifier" "vertex_lighting.fx(112,33): error X3004: undeclared identifier 'lite'"
edit_fx 's[:3000] + "\0\0\0" + s[3000:]'
expect_box "NUL bytes inside the source" "vertex_lighting.fx(73,7): error X3000: syntax error: unexpected character '\\x00'"
python3 -c 'import sys; sys.stdout.write("float4 x = " + "(" * 100000 + "1" + ")" * 100000 + ";\n")' >"$FX"
expect_box "expressions nested 100000 deep" "vertex_lighting.fx(1,78): error X1006: expression or statement nested too deeply"

# >>huge files: up to 4 MB per source file loads; past that the compiler refuses the file
edit_fx 's + ("// " + "padding " * 12 + "\n") * 32000'
expect_frames "the effect followed by 3 MB of comments" yyy
edit_fx 's + ("// " + "padding " * 12 + "\n") * 64000'
expect_box "the effect followed by 6 MB of comments" "vertex_lighting.fx(1,1): error X1000: source file too large"
python3 -c 'import random, sys; random.seed(8); sys.stdout.buffer.write(random.randbytes(6000000))' >"$FX"
expect_box "6 MB of (seeded) random bytes" "vertex_lighting.fx(1,1): error X1000: source file too large"
if [ "$(tail -n +3 "$E2E_TMP/stderr" | wc -l)" -gt 101 ]; then
  failed "6 MB of (seeded) random bytes" "$(tail -n +3 "$E2E_TMP/stderr" | wc -l) messages (one per mistake, capped)"
fi

# >>macros
python3 -c '
n = 500
print("".join(f"#define A{i} A{i + 1}\n" for i in range(n)) + f"#define A{n} 1.0f\n")' >"$E2E_TMP/chain.fxh"
edit_fx 'open("'"$E2E_TMP"'/chain.fxh").read() + s.replace("terms.strength = 1.0f;", "terms.strength = A0;")'
expect_frames "a chain of 500 macros" yyy
python3 -c '
n = 50000
print("".join(f"#define A{i} A{i + 1}\n" for i in range(n)) + f"#define A{n} 1\nfloat v = A0;\n")' >"$FX"
expect_box "a chain of 50000 macros" "vertex_lighting.fx(50002,11): error X1006: macros nested too deeply"
printf '#define F(x) x x\nfloat v = %s1%s;\n' "$(printf 'F(%.0s' {1..40})" "$(printf ')%.0s' {1..40})" >"$FX"
expect_box "a macro doubling 40 times" "vertex_lighting.fx(2,51): error X1006: macro expansion produces too many tokens"
printf '#define X X\nfloat4 v = X;\n' >"$FX"
expect_box "a macro naming itself" "vertex_lighting.fx(2,12): error X3004: undeclared identifier 'X'"
printf '#define A B\n#define B A\nfloat4 v = A;\n' >"$FX"
expect_box "two macros naming each other" "vertex_lighting.fx(3,12): error X3004: undeclared identifier 'A'"
printf '#define F(x) F(x)\nfloat v = F(1);\n' >"$FX"
expect_box "a function-like macro calling itself" "vertex_lighting.fx(2,11): error X3004: undeclared identifier 'F'"

# >>includes
fresh_content
edit_fx '"#include \"vertex_lighting.fx\"\n" + s'
expect_box "the effect including itself" "vertex_lighting.fx(1,2): error X1000: "
printf '#include "b.fxh"\n' >"$E2E_TMP/content/a.fxh"
printf '\n#include "a.fxh"\n' >"$E2E_TMP/content/b.fxh"
edit_fx '"#include \"a.fxh\"\n" + s'
expect_box "two headers including each other" "a.fxh(1,2): error X1000: "
fresh_content
edit_fx '"#include \"missing.fxh\"\n" + s'
expect_box "a missing include" "vertex_lighting.fx(1,2): error X1507: failed to open source file: 'missing.fxh'"

# >>shader model limits
cat >"$FX" <<'FX'
float4x4 worldViewProjectionMatrix;
float4 VS(float4 p : POSITION) : POSITION
{
    float4 r = mul(p, worldViewProjectionMatrix);
    for (int i = 0; i < 300; ++i)
        r = sin(r) * 0.5f + r.yzwx;
    return r;
}
technique PerVertexDirectionalLighting { pass { VertexShader = compile vs_2_0 VS(); } }
FX
expect_box "a vertex shader past 256 instruction slots" "vertex_lighting.fx(2,8): error X5608: "
cat >"$FX" <<'FX'
float4 table[300];
int index;
float4 VS(float4 p : POSITION) : POSITION { return p + table[index] + table[299]; }
technique PerVertexDirectionalLighting { pass { VertexShader = compile vs_2_0 VS(); } }
FX
expect_box "a vertex shader past 256 constant registers" "vertex_lighting.fx(1,8): error X5589: "

# >>files that load: missing techniques and wrong parameter types
: >"$FX"
expect_frames "an empty effect" nnn
edit_fx 're.sub(r"technique \w+\s*\{\s*pass\s*\{[^}]*\}\s*\}", "", s)'
expect_frames "no techniques" nnn
edit_fx 're.sub(r"technique PerVertexDirectionalLighting\s*\{\s*pass\s*\{[^}]*\}\s*\}", "", s)'
expect_frames "the directional-light technique missing" nyy
edit_fx 're.sub(r"technique PerVertexSpotLighting\s*\{\s*pass\s*\{[^}]*\}\s*\}", "", s)'
expect_frames "the spot-light technique missing" yyn
# `light` as a float3 (the shaders read the structure under another name): the demo's
# writes to light.dir and the other members are refused, and the cube is still drawn.
edit_fx 're.sub(r"\blight\.", "lightStruct.", s).replace("Light light;", "Light lightStruct;\nfloat3 light;")'
expect_frames "light declared as a float3" yyy
edit_fx 're.sub(r"\bmaterial\.", "materialStruct.", s).replace("Material material;", "Material materialStruct;\nfloat4x4 material;")'
expect_frames "material declared as a float4x4" yyy
edit_fx 's.replace("texture colorMapTexture;", "float4 colorMapTexture;").replace("Texture = <colorMapTexture>;", "")'
expect_frames "the colour map declared as a float4" yyy

[ "$failures" -eq 0 ] || fail "$failures case(s)"
echo "PASS"
