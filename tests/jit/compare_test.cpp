// Compiled programs against the interpreter, lane by lane, on assembled programs that cover
// every kind of instruction: arithmetic with modifiers and masks, the transcendental ones,
// matrices, predication, relative addressing, every flow-control form, textures, texkill
// and derivatives, on every ISA the host runs.
#include <gtest/gtest.h>

#include "tests/support/jit_compare.h"

namespace lumaveil::shader::jit::test {
namespace {

struct Case {
  const char* name;
  const char* source;
};

const Case kCases[] = {
    {"arithmetic", R"(vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord o1
dcl_texcoord1 o2
dcl_color o3
def c200, 0.5, -2, 1, 0
add r0, v0, c0
sub r1.xy, v1.yxwz, -c1
mul r2, r0, v1_abs
mad r3, r2, c2.x, -v0_abs
min r4, r0, r1.x
max r4.zw, v0, c3
slt r5, v0, v1
sge r6, v0, -v1
lrp r7, c4, v0, v1
frc r8, v0
abs r9, -v1
sgn r10, v0
mov o0, r3
add o1, r4, r5
mad o2, r6, r7, r8
add o3, r9, r10
mul o3.w, r0.w, c200.y
)"},
    {"replicated", R"(vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord o1
dcl_texcoord1 o2
dcl_texcoord2 o3
rcp r0.x, v0.x
rsq r0.y, v0.y
exp r0.z, v0.z
log r0.w, v0.w
pow r1, v0.x, v1.y
dp3 r2.x, v0, v1
dp4 r2.y, v0, v1
nrm r3, v1
crs r4.xyz, v0, v1
sincos r5.xy, v0.x
lit r6, v0
dst r7, v0, v1
mov o0, r0
mov o1, r1
add o1.zw, r2.xyxy, r3
mad o2, r4, r5, r6
mov o3, r7
)"},
    {"dp2add and cmp", R"(ps_2_0
dcl t0
dcl t1
def c10, 0, 1, 2, 0.5
dp2add r0, t0, t1, c0.x
cmp r1, t0, t1, c1
cmp r2, -t1, c10, t0
add r0, r0, r1
add_sat r0, r0, r2
mov oC0, r0
)"},
    {"matrices", R"(vs_2_0
dcl_position v0
dcl_normal v1
m4x4 oPos, v0, c0
m4x3 r0.xyz, v0, c4
m3x4 r1, v1, c8
m3x3 r2.xyz, v1, c12
m3x2 r3.xy, v1, c16
add r0.w, r0.x, r3.y
mov oT0, r0
mov oT1, r1
mad oT2, r2.xyzz, r3.xyxy, c20
mov oD0, v1
mov oD1, -v0
)"},
    {"relative addressing", R"(vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_position o0
dcl_texcoord o1
dcl_texcoord1 o2
mul r0, v0, c0.x
mova a0, r0
mov r1, c[a0.x + 3]
add r1, r1, c[a0.w + 250]
mov r2, c[a0.y + 2]
mov o0, r1
add o1, r2, a0
mov r3, v1
loop aL, i0
  add r3, r3, c[aL + 5]
  add r3, r3, v[aL]
  mov r4, c[aL + 1]
endloop
add o2, r3, r4
)"},
    {"predication", R"(vs_3_0
dcl_position v0
dcl_normal v1
dcl_position o0
dcl_texcoord o1
setp_gt p0, v0, v1
setp_le p0.w, v0.x, c0.y
mov r0, c1
(p0) mov r0, v0
(!p0.yxwz) add r0.xy, r0, c2
(p0.x) mul r0.zw, r0, v1
mov r1, p0
if p0.z
  mov r1.x, c3.x
endif
if !p0.y
  add r1.y, r1.y, c3.y
endif
mov o0, r0
mov o1, r1
)"},
    {"branches", R"(ps_3_0
dcl_texcoord v0
dcl_texcoord1 v1
defb b3, true
mov r0, c0
if_gt v0.x, v1.x
  add r0, r0, v0
  if_lt v0.y, c1.y
    mul r0.xy, r0, v1
  else
    sub r0.zw, r0, v1
  endif
else
  mov r0.x, c2.x
  if_eq v0.z, v0.z
    add r0.y, r0.y, c2.y
  endif
endif
if b0
  add r0, r0, c3
else
  sub r0, r0, c3
endif
if b3
  mad r0, r0, c4, c5
endif
mov oC0, r0
)"},
    {"loops and breaks", R"(ps_3_0
dcl_texcoord v0
dcl_texcoord1 v1
defi i5, 3, 1, 1, 0
mov r0, c0
mov r1, v0
rep i0
  add r0, r0, r1
  break_gt r0.x, c1.x
  rep i1
    mul r1, r1, c2
    break_lt r1.y, v1.y
  endrep
  if_ge r0.z, c3.z
    break
  endif
endrep
loop aL, i5
  mad r0, r0, c[aL], v1
  setp_gt p0.x, r0.x, v0.x
  breakp p0.x
endloop
loop aL, i2
  add r0.w, r0.w, c[aL + 7].x
endloop
mov oC0, r0
mov oC1, r1
)"},
    {"subroutines", R"(ps_3_0
dcl_texcoord v0
mov r0, v0
call l1
callnz l2, b0
callnz l2, b1
if_gt v0.x, c0.x
  call l1
endif
rep i0
  call l3
endrep
mov oC0, r0
ret
label l1
add r0, r0, c1
ret
label l2
mul r0, r0, c2
call l1
label l3
mad r0, r0, c3, c4
ret
)"},
    {"textures", R"(ps_3_0
dcl_texcoord v0
dcl_texcoord1 v1
dcl_2d s0
dcl_cube s1
dcl_volume s2
dcl_2d s3
texld r0, v0, s0
texldp r1, v0, s1
texldb r2, v1, s2
texldl r3, v1, s0.yzwx
texldd r4, v0, s3, v1, c0
dsx r5, v0
dsy r6, v1
add r0, r0, r1
add r0, r0, r2
add r0, r0, r3
add r0, r0, r4
mad oC0, r5, r6, r0
if_gt v0.x, c1.x
  texld r7, v1, s0
  mov oC1, r7
endif
)"},
    {"texkill and face", R"(ps_3_0
dcl_texcoord v0
dcl vFace
dcl vPos.xy
texkill v0
add r0, v0, vFace
if_lt v0.w, c0.w
  texkill -v0.yzxw
endif
mov r0.zw, vPos.xyxy
mov oC0, r0
mov oDepth, r0.x
)"},
    {"vs_2_0 colours and flow", R"(vs_2_0
dcl_position v0
dcl_color v1
defi i0, 4, 0, 1, 0
mov r0, v0
rep i0
  add r0, r0, c0
endrep
loop aL, i0
  add r0, r0, c[aL + 1]
endloop
if b0
  mov r0.x, c9.x
endif
mov oPos, r0
mul oD0, v1, c10
add oD1, v1, -c10
mov oT0, r0
mov oFog, r0.x
)"},
    {"ps_1_4", R"(ps_1_4
texcrd r0.xyz, t0
texld r1, t1
phase
texld r2, r0
mul r0, r1, c0
add_x2 r0, r0, r2_bx2
mad_sat r0.rgb, r0, c1, 1-r1
)"},
    {"ps_1_1", R"(ps_1_1
tex t0
tex t1
mul r0, t0, v0
lrp r0.rgb, c0, r0, t1
+ mov r0.a, v1
dp3_sat r1, t0_bx2, v1_bx2
mad r0, r1, r0, c1
)"},
};

class Compiled : public ::testing::TestWithParam<Case> {};

TEST_P(Compiled, MatchesTheInterpreterOnEveryIsa) {
  Program program;
  ASSERT_EQ(AssembleProgram(GetParam().source, &program), "");
  for (const std::string& isa : HostIsas()) {
    for (bool specials : {false, true}) {
      bool compiled = false;
      std::string diff = CompareWithInterpreter(program, isa, {24, 7, specials}, &compiled);
      ASSERT_TRUE(compiled) << isa << ": " << diff;
      EXPECT_EQ(diff, "") << isa << (specials ? " with special values" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Compiled, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// Pixel shaders' vector pow: within one ulp of libm's powf (both round a result accurate to
// far less than an ulp), special values exactly, over moderate and large exponents.
TEST(Compiled, VectorPowIsWithinOneUlpOfTheInterpreters) {
  Program program;
  ASSERT_EQ(AssembleProgram(R"(ps_3_0
dcl_texcoord v0
dcl_texcoord1 v1
pow r0.x, v0.x, v1.y
pow r0.y, v0_abs.z, -v1.x
mul r1, v1, c0
pow r0.z, v0.w, r1.z
mul r1, r1, c1
pow r0.w, v1.w, r1.w
mov oC0, r0
)",
                            &program),
            "");
  for (const std::string& isa : HostIsas()) {
    bool compiled = false;
    EXPECT_EQ(CompareWithInterpreter(program, isa, {300, 3, true, true, 1}, &compiled), "") << isa;
    EXPECT_TRUE(compiled);
  }
}

// Programs the interpreter treats specially stay with it rather than being guessed at: a ret
// inside a subroutine's if leaves its mask stacks as they were, and nested loops that could
// run past its instruction budget stop part-way.
TEST(Compiled, LeavesSpecialCasesToTheInterpreter) {
  const struct {
    const char* source;
    const char* reason;
  } cases[] = {
      {R"(ps_3_0
dcl_texcoord v0
call l0
mov oC0, r0
ret
label l0
if_gt v0.x, c0.x
  ret
endif
mov r0, v0
ret
)",
       "ret inside"},
      {R"(vs_3_0
dcl_position o0
rep i0
  rep i1
    rep i2
      add r0, r0, c0
      add r0, r0, c1
    endrep
  endrep
endrep
mov o0, r0
)",
       "budget"},
  };
  for (const auto& c : cases) {
    Program program;
    ASSERT_EQ(AssembleProgram(c.source, &program), "");
    bool compiled = true;
    std::string why = CompareWithInterpreter(program, HostIsas().front(), {}, &compiled);
    EXPECT_FALSE(compiled) << c.reason;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace lumaveil::shader::jit::test
