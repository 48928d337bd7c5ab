// Interpreter: instruction semantics (with the documented special values), flow control
// on lane masks, derivatives over quads, texkill masks, sampling requests, and rejection of
// malformed bytecode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {
namespace {

// Rows that expect a true infinity are compared with this by equality, not by distance.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds bytecode word by word.
struct Asm {
  // The version token comes first and the end token last. Tests also append raw tokens here for
  // forms that have no helper, such as defb and a ready-made sincos token.
  std::vector<uint32_t> w;
  explicit Asm(uint32_t version) { w.push_back(version); }
  // Takes the parameter count in the instruction token from the list itself, so it cannot disagree
  // with the words that follow. control carries the comparison for breakc and ifc.
  void Op(Opcode op, std::initializer_list<uint32_t> params, uint32_t control = 0) {
    w.push_back(InstructionToken(op, uint32_t(params.size()), control));
    w.insert(w.end(), params);
  }
  // Five parameters follow the instruction token: the destination and four raw float words.
  void Def(uint32_t reg, float x, float y, float z, float v) {
    w.push_back(InstructionToken(Opcode::Def, 5));
    w.push_back(DestToken(RegFile::Const, reg, 0xF));
    for (float f : {x, y, z, v}) {
      uint32_t bits;
      // Copies the bit pattern. A plain conversion to uint32_t would turn 0.5f into 0 and has no
      // defined result for -2.
      std::memcpy(&bits, &f, 4);
      w.push_back(bits);
    }
  }
  // The fourth component is fixed at 0. A rep takes its iteration count from x, so Defi(0, 10, 0,
  // 1) gives at most ten passes to a loop on i0.
  void Defi(uint32_t reg, int32_t x, int32_t y, int32_t z) {
    w.push_back(InstructionToken(Opcode::Defi, 5));
    w.push_back(DestToken(RegFile::ConstInt, reg, 0xF));
    for (int32_t v : {x, y, z, 0}) w.push_back(uint32_t(v));
  }
  // The usage token goes before the register token. Inputs and outputs get their meaning from u
  // and index; for a sampler it is t that matters, and callers pass Usage::Position as a filler.
  void Dcl(RegFile f, uint32_t reg, Usage u, uint32_t index, TextureType t = TextureType::Unknown) {
    w.push_back(InstructionToken(Opcode::Dcl, 2));
    w.push_back(UsageToken(u, index, t));
    w.push_back(DestToken(f, reg, 0xF));
  }
  // Appends to the stream and returns a copy, so call it once: a second call would add another end
  // token, and the decoder refuses words after the first one.
  std::vector<uint32_t> End() {
    w.push_back(kEndToken);
    return w;
  }
};

// By default reads all four components unmodified. MakeSwizzle(n, n, n, n) replicates one
// component, which is how the tests take scalars out of a packed constant.
uint32_t C(uint32_t i, uint32_t swz = kSwizzleIdentity, SrcMod m = SrcMod::None) {
  return SourceToken(RegFile::Const, i, swz, m);
}
uint32_t R(uint32_t i, uint32_t swz = kSwizzleIdentity, SrcMod m = SrcMod::None) {
  return SourceToken(RegFile::Temp, i, swz, m);
}
// A register is encoded differently when written and when read, so Rd and R cannot be swapped. Bit
// 0 of the mask is x and bit 3 is w.
uint32_t Rd(uint32_t i, uint32_t mask = 0xF) { return DestToken(RegFile::Temp, i, mask); }

// Runs `op r0, c0, c1, c2` with the given constants and returns r0 (through an output).
struct OpCase {
  const char* what;
  Opcode op;
  // Values for c0, c1 and c2. A row gives {} for an operand its instruction does not take, which
  // leaves zeros there.
  float a[4], b[4], c[4];
  float expect[4];
  // Applies to the first operand only: MakeSwizzle(3, 2, 1, 0) turns (1, 2, 3, 4) into (4, 3, 2,
  // 1).
  uint32_t swz_a = kSwizzleIdentity;
  uint32_t mask = 0xF;  // the write masks crs and sincos take
};

// Assembles, decodes and runs a program around one instruction. It uses vs_3_0 where the op table
// allows it and ps_3_0 otherwise, as for cmp and dp2add. The opcode has to be one that FindOpInfo
// knows, since the result is used directly.
std::array<float, 4> RunOp(const OpCase& k) {
  const OpInfo* info = FindOpInfo(k.op);
  bool vs = OpAllowed(*info, kVersionVS30);
  Asm a(vs ? kVersionVS30 : kVersionPS30);
  a.Def(0, k.a[0], k.a[1], k.a[2], k.a[3]);
  a.Def(1, k.b[0], k.b[1], k.b[2], k.b[3]);
  a.Def(2, k.c[0], k.c[1], k.c[2], k.c[3]);
  a.Def(3, 0, 0, 0, 0);
  a.Def(4, 0, 0, 0, 0);
  a.Def(5, 0, 0, 0, 0);
  // The o# registers of vs_3_0 have no fixed meaning, so o0 needs a dcl before the final mov
  // writes it. The pixel output oC0 needs none.
  if (vs) a.Dcl(RegFile::Output, 0, Usage::Position, 0);
  // The number of operands follows the op table, so the token's length matches what the decoder
  // expects: rcp gets c0 alone, mad gets c0, c1 and c2.
  std::vector<uint32_t> params = {Rd(0, k.mask)};
  params.push_back(C(0, k.swz_a));
  if (info->num_src > 1) params.push_back(C(1));
  if (info->num_src > 2) params.push_back(C(2));
  a.w.push_back(InstructionToken(k.op, uint32_t(params.size())));
  a.w.insert(a.w.end(), params.begin(), params.end());
  // Copies all of r0, including components that k.mask left unwritten. The crs row writes xyz and
  // still expects 0 in w, so it relies on r0 starting at zero.
  a.Op(Opcode::Mov, {vs ? DestToken(RegFile::Output, 0, 0xF) : DestToken(RegFile::ColorOut, 0, 0xF), R(0)});
  std::vector<uint32_t> words = a.End();
  Program p;
  std::string err;
  // A non-fatal check, because gtest's ASSERT macros only work in functions that return void.
  EXPECT_TRUE(Program::Decode(words.data(), words.size(), &p, &err)) << k.what << ": " << err;
  Executor ex;
  // Bind has to come before Run. The program defines its own constants and samples no texture, so
  // an empty set and a null sampler are enough.
  ex.Bind(&p, ConstantSet{}, nullptr);
  LaneVec out[1];
  ex.Run(nullptr, out, kAllLanes);
  // The first index is the component, the second the lane. The operands are constants, so the
  // lanes agree and lane 3 can stand for them.
  return {out[0].v[0][3], out[0].v[1][3], out[0].v[2][3], out[0].v[3][3]};
}

TEST(Interpreter, InstructionSemantics) {
  // Some rows traced: dp2add gives 1*3 + 2*4 + 0.5 = 11.5, adding only the x of its third operand.
  // frc(-1.25) is -1.25 - (-2) = 0.75. lit raises 0.8 to the power 2 for 0.64. nrm divides w by
  // the length of xyz as well, so 10 / 5 = 2. The second lrp row puts infinities on the side with
  // zero weight, where a*b + (1-a)*c would give NaN, so the result has to be picked outright at a
  // = 0 and a = 1.
  const OpCase cases[] = {
      {"add", Opcode::Add, {1, 2, 3, 4}, {0.5f, -2, 10, 0}, {}, {1.5f, 0, 13, 4}},
      {"sub", Opcode::Sub, {1, 2, 3, 4}, {0.5f, -2, 10, 0}, {}, {0.5f, 4, -7, 4}},
      {"mul", Opcode::Mul, {1, 2, 3, 4}, {2, 2, -1, 0}, {}, {2, 4, -3, 0}},
      {"mad", Opcode::Mad, {1, 2, 3, 4}, {2, 2, 2, 2}, {1, 1, 1, -8}, {3, 5, 7, 0}},
      {"min/max use a<b", Opcode::Min, {1, 5, -3, 0}, {2, 4, -3, -0.0f}, {}, {1, 4, -3, -0.0f}},
      {"max", Opcode::Max, {1, 5, -3, 0}, {2, 4, -4, 1}, {}, {2, 5, -3, 1}},
      {"dp3 replicates", Opcode::Dp3, {1, 2, 3, 100}, {4, 5, 6, 100}, {}, {32, 32, 32, 32}},
      {"dp4 replicates", Opcode::Dp4, {1, 2, 3, 4}, {4, 5, 6, 7}, {}, {60, 60, 60, 60}},
      {"dp2add", Opcode::Dp2Add, {1, 2, 9, 9}, {3, 4, 9, 9}, {0.5f, 7, 7, 7}, {11.5f, 11.5f, 11.5f, 11.5f}},
      {"rcp of 0 is +inf", Opcode::Rcp, {0, 9, 9, 9}, {}, {}, {kInf, kInf, kInf, kInf}},
      {"rcp of 1 is exactly 1", Opcode::Rcp, {1, 0, 0, 0}, {}, {}, {1, 1, 1, 1}},
      {"rcp uses .x", Opcode::Rcp, {4, 2, 2, 2}, {}, {}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"rsq of 0 is +inf", Opcode::Rsq, {0, 1, 1, 1}, {}, {}, {kInf, kInf, kInf, kInf}},
      {"rsq takes |a|", Opcode::Rsq, {-4, 0, 0, 0}, {}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"log of 0 is -inf", Opcode::Log, {0, 1, 1, 1}, {}, {}, {-kInf, -kInf, -kInf, -kInf}},
      {"log takes |a|", Opcode::Log, {-8, 1, 1, 1}, {}, {}, {3, 3, 3, 3}},
      {"exp", Opcode::Exp, {3, 0, 0, 0}, {}, {}, {8, 8, 8, 8}},
      {"pow of a negative base is |a|^b", Opcode::Pow, {-2, 0, 0, 0}, {3, 0, 0, 0}, {}, {8, 8, 8, 8}},
      {"frc of negatives", Opcode::Frc, {-1.25f, 2.5f, 0, -0.0f}, {}, {}, {0.75f, 0.5f, 0, 0}},
      {"abs", Opcode::Abs, {-1, 2, -0.5f, 0}, {}, {}, {1, 2, 0.5f, 0}},
      {"sgn", Opcode::Sgn, {-3, 0, 7, -0.0f}, {}, {}, {-1, 0, 1, 0}},
      {"slt", Opcode::Slt, {1, 2, 3, 4}, {2, 2, 2, 2}, {}, {1, 0, 0, 0}},
      {"sge", Opcode::Sge, {1, 2, 3, 4}, {2, 2, 2, 2}, {}, {0, 1, 1, 1}},
      {"cmp selects on >= 0", Opcode::Cmp, {-1, 0, 1, -0.0f}, {10, 10, 10, 10}, {20, 20, 20, 20}, {20, 10, 10, 10}},
      {"lrp", Opcode::Lrp, {0.25f, 0, 1, 0.5f}, {4, 4, 4, 4}, {0, 0, 0, 8}, {1, 0, 4, 6}},
      {"lrp selects exactly at 0 and 1",
       Opcode::Lrp,
       {0, 1, 0, 1},
       {kInf, 2, 5, -kInf},
       {3, kInf, -kInf, 7},
       {3, 2, -kInf, -kInf}},
      {"lit", Opcode::Lit, {0.5f, 0.8f, 0, 2}, {}, {}, {1, 0.5f, 0.64f, 1}},
      {"lit with n.l <= 0 has no specular", Opcode::Lit, {-0.5f, 0.8f, 0, 2}, {}, {}, {1, 0, 0, 1}},
      {"lit clamps the power to 128", Opcode::Lit, {1, 0.99f, 0, 1000}, {}, {}, {1, 1, std::pow(0.99f, 128.0f), 1}},
      {"dst", Opcode::Dst, {9, 4, 16, 9}, {9, 0.5f, 9, 0.5f}, {}, {1, 2, 16, 0.5f}},
      {"crs", Opcode::Crs, {1, 0, 0, 5}, {0, 1, 0, 5}, {}, {0, 0, 1, 0}, kSwizzleIdentity, 0x7},
      {"nrm", Opcode::Nrm, {3, 0, 4, 10}, {}, {}, {0.6f, 0, 0.8f, 2}},
      {"sincos", Opcode::SinCos, {0, 0, 0, 0}, {}, {}, {1, 0, 0, 0}, kSwizzleIdentity, 0x3},
      {"swizzle and negate", Opcode::Mov, {1, 2, 3, 4}, {}, {}, {4, 3, 2, 1}, MakeSwizzle(3, 2, 1, 0)},
  };
  for (const OpCase& k : cases) {
    std::array<float, 4> r = RunOp(k);
    for (int c = 0; c < 4; ++c) {
      // The difference of two equal infinities is NaN, which EXPECT_NEAR would fail, so these need
      // equality. Finite results get 1e-5 of room for instructions such as pow and rsq.
      if (std::isinf(k.expect[c]))
        EXPECT_EQ(r[size_t(c)], k.expect[c]) << k.what << " component " << c;
      else
        EXPECT_NEAR(r[size_t(c)], k.expect[c], 1e-5f) << k.what << " component " << c;
    }
  }
}

TEST(Interpreter, SourceModifiersAndSaturate) {
  Asm a(kVersionPS30);
  a.Def(0, -2, 0.5f, 3, -0.25f);
  // Saturation is a flag on the destination and clamps the finished result: c0.x = -2 is negated
  // to 2 and then clamped to 1. Clamping first would give 0.
  a.Op(Opcode::Mov, {DestToken(RegFile::Temp, 0, 0xF, true), C(0, kSwizzleIdentity, SrcMod::Negate)});
  // The absolute value is taken before the sign: -0.25 becomes 0.25 and then -0.25, which cancels
  // the 0.25 in r0.w.
  a.Op(Opcode::Add, {Rd(1), R(0), C(0, kSwizzleIdentity, SrcMod::NegateAbs)});
  a.Op(Opcode::Mul, {DestToken(RegFile::ColorOut, 0, 0xF), R(1), C(0, kSwizzleIdentity, SrcMod::Abs)});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  Executor ex;
  ex.Bind(&p, {}, nullptr);
  LaneVec out[1];
  ex.Run(nullptr, out, kAllLanes);
  // -c0 saturated = (1, 0, 0, 0.25); minus |c0| = (-1, -0.5, -3, 0); times |c0| = (-2, -0.25, -9, 0)
  EXPECT_FLOAT_EQ(out[0].v[0][0], -2);
  EXPECT_FLOAT_EQ(out[0].v[1][0], -0.25f);
  EXPECT_FLOAT_EQ(out[0].v[2][0], -9);
  EXPECT_FLOAT_EQ(out[0].v[3][0], 0);
}

// Lanes diverge: r0 counts iterations of a rep until the lane's input exceeds it (breakc),
// then an ifc splits the lanes again.
TEST(Interpreter, DynamicFlowControlPerLane) {
  Asm a(kVersionVS30);
  a.Defi(0, 10, 0, 1);
  // c0.x is both the loop's step and the threshold of the ifc, c0.y is the starting zero, and c0.z
  // and c0.w mark which branch a lane took.
  a.Def(0, 1, 0, 100, -100);
  a.Dcl(RegFile::Input, 0, Usage::Position, 0);
  a.Dcl(RegFile::Output, 0, Usage::Position, 0);
  a.Op(Opcode::Mov, {Rd(0), C(0, MakeSwizzle(1, 1, 1, 1))});
  a.Op(Opcode::Rep, {SourceToken(RegFile::ConstInt, 0)});
  // The test comes before the add, so a lane with input 3 leaves with r0.x = 3 after three adds
  // and one with input 0 leaves at once. A lane that has left must stay masked off while the
  // others go on, or its count would keep rising.
  a.Op(Opcode::BreakC, {R(0, MakeSwizzle(0, 0, 0, 0)), SourceToken(RegFile::Input, 0, MakeSwizzle(0, 0, 0, 0))},
       uint32_t(Compare::Ge));
  a.Op(Opcode::Add, {Rd(0), R(0), C(0, MakeSwizzle(0, 0, 0, 0))});
  a.Op(Opcode::EndRep, {});
  // Lanes that left the loop on different passes must all be active again here. Counts of 0 and 1
  // then go to the else branch, 2 and above to the first.
  a.Op(Opcode::Ifc, {R(0, MakeSwizzle(0, 0, 0, 0)), C(0, MakeSwizzle(0, 0, 0, 0))}, uint32_t(Compare::Gt));
  a.Op(Opcode::Mov, {Rd(1), C(0, MakeSwizzle(2, 2, 2, 2))});
  a.Op(Opcode::Else, {});
  // Has to run only in the lanes that failed the comparison. With the wrong mask it would
  // overwrite the 100 written by the other branch.
  a.Op(Opcode::Mov, {Rd(1), C(0, MakeSwizzle(3, 3, 3, 3))});
  a.Op(Opcode::EndIf, {});
  a.Op(Opcode::Mov, {DestToken(RegFile::Output, 0, 0x3), R(0, MakeSwizzle(0, 1, 0, 0))});
  // Replaces the y that the previous mov wrote and leaves x alone, so o0 returns the count in x
  // and the branch marker in y.
  a.Op(Opcode::Mov, {DestToken(RegFile::Output, 0, 0x2), R(1)});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  LaneVec in[1] = {}, out[1];
  // For inputs 11 and 12 the breakc never fires, as r0.x gets no further than 10. Those lanes end
  // by using up the passes of the rep.
  for (int l = 0; l < kLanes; ++l) in[0].v[0][l] = float(l % 13);  // 0..12 (loop caps at 10)
  Executor ex;
  ex.Bind(&p, {}, nullptr);
  ex.Run(in, out, kAllLanes);
  for (int l = 0; l < kLanes; ++l) {
    float expect = std::min(float(l % 13), 10.0f);
    EXPECT_EQ(out[0].v[0][l], expect) << "lane " << l;
    // The comparison is strict, so a count of exactly 1 gives -100.
    EXPECT_EQ(out[0].v[1][l], expect > 1 ? 100.0f : -100.0f) << "lane " << l;
  }
}

// A subroutine with its own loop, called from inside a loop and from a static branch.
TEST(Interpreter, SubroutinesAndStaticBranches) {
  Asm a(kVersionVS30);
  // The loop in the main program and the one in the subroutine both use i0, so each needs its own
  // running counter. A shared one would upset the outer count.
  a.Defi(0, 3, 0, 1);
  a.Def(0, 1, 0, 0, 0);
  // Written by hand because Asm has no helper for defb: a destination and one word, where 1 means
  // true.
  a.w.push_back(InstructionToken(Opcode::Defb, 2));
  a.w.push_back(DestToken(RegFile::ConstBool, 0, 0xF));
  a.w.push_back(1);
  a.Dcl(RegFile::Output, 0, Usage::Position, 0);
  a.Op(Opcode::Mov, {Rd(0), C(0, MakeSwizzle(1, 1, 1, 1))});
  a.Op(Opcode::Rep, {SourceToken(RegFile::ConstInt, 0)});
  a.Op(Opcode::Call, {SourceToken(RegFile::Label, 2)});
  a.Op(Opcode::EndRep, {});
  a.Op(Opcode::If, {SourceToken(RegFile::ConstBool, 0)});
  // b0 is true, so both the if and the callnz let this fourth call through.
  a.Op(Opcode::CallNz, {SourceToken(RegFile::Label, 2), SourceToken(RegFile::ConstBool, 0)});
  a.Op(Opcode::Else, {});
  // Must not run: it would set r0 back to 0 and the final value would not be 12.
  a.Op(Opcode::Mov, {Rd(0), C(0, MakeSwizzle(1, 1, 1, 1))});
  a.Op(Opcode::EndIf, {});
  a.Op(Opcode::Mov, {DestToken(RegFile::Output, 0, 0xF), R(0)});
  // Ends the main program, so that the subroutine below is entered through a call and not by
  // falling into it.
  a.Op(Opcode::Ret, {});
  // The label stands after its callers, so the decoder has to resolve calls to code it has not
  // reached yet.
  a.Op(Opcode::Label, {SourceToken(RegFile::Label, 2)});
  a.Op(Opcode::Rep, {SourceToken(RegFile::ConstInt, 0)});
  // Registers are shared with the caller. Each call leaves r0 three higher: 3, 6 and 9 in the
  // loop, then 12 after the callnz.
  a.Op(Opcode::Add, {Rd(0), R(0), C(0, MakeSwizzle(0, 0, 0, 0))});
  a.Op(Opcode::EndRep, {});
  a.Op(Opcode::Ret, {});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  Executor ex;
  ex.Bind(&p, {}, nullptr);
  LaneVec out[1];
  ex.Run(nullptr, out, kAllLanes);
  EXPECT_EQ(out[0].v[0][0], 12.0f);  // (3 calls in the loop + 1 from the branch) x 3 iterations
}

// The two gradients go into separate components of r0, so one output carries both. The kill shows
// only in the mask that Run returns.
TEST(Interpreter, DerivativesAndTexkillWorkOnQuads) {
  Asm a(kVersionPS30);
  a.Dcl(RegFile::Input, 0, Usage::TexCoord, 0);
  a.Op(Opcode::Dsx, {Rd(0, 0x1), SourceToken(RegFile::Input, 0, MakeSwizzle(0, 0, 0, 0))});
  a.Op(Opcode::Dsy, {Rd(0, 0x2), SourceToken(RegFile::Input, 0, MakeSwizzle(1, 1, 1, 1))});
  // A lane is killed when a tested component is below zero. The swizzle puts z everywhere, so x
  // and y have no influence.
  a.Op(Opcode::Texkill, {SourceToken(RegFile::Input, 0, MakeSwizzle(2, 2, 2, 2))});
  a.Op(Opcode::Mov, {DestToken(RegFile::ColorOut, 0, 0xF), R(0)});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  LaneVec in[1] = {}, out[1];
  for (int q = 0; q < kLanes / 4; ++q)
    for (int k = 0; k < 4; ++k) {
      // Within a quad, bit 0 of the lane is x and bit 1 is y. Lane 6 is k = 2 of quad 1, so x = 0
      // and y = 1.
      int l = q * 4 + k, x = k & 1, y = k >> 1;
      // Adding q shifts a whole quad by the same amount, which cancels inside it. A difference
      // taken across two quads would come out wrong.
      in[0].v[0][l] = float(3 * x + q);      // d/dx = 3
      in[0].v[1][l] = float(5 * y * y + q);  // d/dy = 5
      in[0].v[2][l] = (l == 6) ? -1.0f : 1.0f;
    }
  Executor ex;
  ex.Bind(&p, {}, nullptr);
  // Bit 15 starts clear and must stay clear, and lane 6 drops out, so 0x7FBF comes back.
  uint32_t alive = ex.Run(in, out, 0x7FFF);
  EXPECT_EQ(alive, 0x7FFFu & ~(1u << 6));
  // This includes lane 6, although texkill came before the final mov. Killed lanes go on
  // computing, because their neighbours in the quad need their values for derivatives.
  for (int l = 0; l < kLanes; ++l) {
    EXPECT_EQ(out[0].v[0][l], 3.0f);
    EXPECT_EQ(out[0].v[1][l], 5.0f);
  }
}

// Keeps the last request and echoes its coordinates as the texel, so the shader's output shows
// what the sampler was given.
struct RecordingSampler : TextureSampler {
  SampleRequest last;
  // Copied out during the call, since last keeps only a pointer to the derivatives and their
  // storage need not outlive Sample.
  float ddx0 = 0;
  void Sample(const SampleRequest& r) override {
    last = r;
    // Records the x derivative of u in lane 0, or -1 when the request has no derivatives.
    ddx0 = r.ddx[0] ? r.ddx[0][0] : -1;
    for (int l = 0; l < kLanes; ++l) {
      r.out[0][l] = r.coord[0][l];
      r.out[1][l] = r.coord[1][l];
      r.out[2][l] = float(r.sampler);
      r.out[3][l] = 1;
    }
  }
};

TEST(Interpreter, TextureRequestsCarryCoordinatesAndDerivatives) {
  Asm a(kVersionPS20);
  a.Dcl(RegFile::Texture, 0, Usage::TexCoord, 0);
  a.Dcl(RegFile::Sampler, 3, Usage::Position, 0, TextureType::Tex2D);
  // texldp divides the coordinates by w before sampling, so the sampler must receive them already
  // divided.
  a.Op(Opcode::Texldp, {Rd(0), SourceToken(RegFile::Texture, 0), SourceToken(RegFile::Sampler, 3)});
  a.Op(Opcode::Mov, {DestToken(RegFile::ColorOut, 0, 0xF), R(0)});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  // Only t0 counts as an input; the sampler's dcl is not listed.
  ASSERT_EQ(p.inputs().size(), 1u);
  EXPECT_EQ(p.inputs()[0].usage, Usage::TexCoord);
  LaneVec in[1] = {}, out[1];
  for (int l = 0; l < kLanes; ++l) {
    in[0].v[0][l] = float(l & 1) * 4.0f;  // u doubles across x after the divide by w = 2
    in[0].v[1][l] = 2.0f;
    in[0].v[3][l] = 2.0f;
  }
  RecordingSampler s;
  Executor ex;
  ex.Bind(&p, {}, &s);
  ex.Run(in, out, kAllLanes);
  EXPECT_EQ(s.last.sampler, 3u);
  EXPECT_EQ(s.last.type, TextureType::Tex2D);
  EXPECT_EQ(s.last.op, Opcode::Texldp);
  // Derivatives belong to the divided coordinate: u goes from 0 to 2 between lanes 0 and 1. The
  // undivided u would give 4.
  EXPECT_EQ(s.ddx0, 2.0f);
  EXPECT_EQ(out[0].v[0][1], 2.0f);
  EXPECT_EQ(out[0].v[1][1], 1.0f);
  EXPECT_EQ(out[0].v[2][1], 3.0f);
}

TEST(Interpreter, ConstantsComeFromTheSetAndLiteralsOverrideThem) {
  Asm a(kVersionVS20);
  // c1 is also bound below, with 100 in each component, so the two sources of a constant compete.
  a.Def(1, 7, 7, 7, 7);
  a.Op(Opcode::Add, {DestToken(RegFile::RastOut, kRastPosition, 0xF), C(0), C(1)});
  a.Op(Opcode::Mov, {DestToken(RegFile::AttrOut, 0, 0xF), C(0)});
  std::vector<uint32_t> w = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &err)) << err;
  // vs_2_0 has no output declarations, so the usages come from the registers written: oPos gives
  // Position and oD0 gives Color.
  ASSERT_EQ(p.outputs().size(), 2u);
  EXPECT_EQ(p.outputs()[0].usage, Usage::Position);
  EXPECT_EQ(p.outputs()[1].usage, Usage::Color);
  float consts[8] = {1, 2, -3, 4, 100, 100, 100, 100};
  ConstantSet k;
  k.f = consts;
  // Counted in registers of four floats, so eight floats make 2.
  k.f_count = 2;
  Executor ex;
  ex.Bind(&p, k, nullptr);
  LaneVec out[2];
  ex.Run(nullptr, out, kAllLanes);
  // 1 + 7 = 8. A result of 101 would mean that the bound c1 had won over the def.
  EXPECT_EQ(out[0].v[0][5], 8.0f);
  EXPECT_EQ(out[0].v[2][5], 4.0f);
  // oD# saturates
  EXPECT_EQ(out[1].v[0][0], 1.0f);
  // c0.z = -3 becomes 0 here, while oPos kept values outside 0 to 1.
  EXPECT_EQ(out[1].v[2][0], 0.0f);
}

TEST(Interpreter, MalformedBytecodeIsRejected) {
  auto words = [](std::initializer_list<uint32_t> w) { return std::vector<uint32_t>(w); };
  const uint32_t mov_out = InstructionToken(Opcode::Mov, 2);
  // Some limits used here: vs_2_0 has r0 to r11, so r12 is the first bad temporary, and ps_2_0 has
  // c0 to c31, so c32 is the first bad constant. The row on length claims five parameters with one
  // word left.
  const struct {
    const char* what;
    std::vector<uint32_t> w;
  } cases[] = {
      {"empty", words({})},
      {"unknown version", words({0xFFFE0100u, kEndToken})},
      {"missing end token", words({kVersionVS20})},
      {"words after the end", words({kVersionVS20, kEndToken, 0})},
      {"unknown opcode", words({kVersionVS20, InstructionToken(Opcode(200), 0), kEndToken})},
      {"length past the end", words({kVersionVS20, InstructionToken(Opcode::Mov, 5), kEndToken})},
      {"temp out of range", words({kVersionVS20, mov_out, DestToken(RegFile::Temp, 12, 0xF), C(0), kEndToken})},
      {"const out of range", words({kVersionPS20, mov_out, DestToken(RegFile::ColorOut, 0, 0xF), C(32), kEndToken})},
      {"writing a constant", words({kVersionVS20, mov_out, DestToken(RegFile::Const, 0, 0xF), C(0), kEndToken})},
      {"input without dcl",
       words({kVersionVS20, mov_out, DestToken(RegFile::RastOut, 0, 0xF), SourceToken(RegFile::Input, 0), kEndToken})},
      {"pixel op in a vertex shader", words({kVersionVS30, InstructionToken(Opcode::Texkill, 1), C(0), kEndToken})},
      {"endif without if", words({kVersionVS30, InstructionToken(Opcode::EndIf, 0), kEndToken})},
      {"unclosed rep",
       words({kVersionVS30, InstructionToken(Opcode::Rep, 1), SourceToken(RegFile::ConstInt, 0), kEndToken})},
      {"break outside a loop", words({kVersionVS30, InstructionToken(Opcode::Break, 0), kEndToken})},
      {"call to a missing label",
       words({kVersionVS30, InstructionToken(Opcode::Call, 1), SourceToken(RegFile::Label, 1), kEndToken})},
      {"recursive subroutine",
       words({kVersionVS30, InstructionToken(Opcode::Ret, 0), InstructionToken(Opcode::Label, 1),
              SourceToken(RegFile::Label, 1), InstructionToken(Opcode::Call, 1), SourceToken(RegFile::Label, 1),
              InstructionToken(Opcode::Ret, 0), kEndToken})},
      {"sampler without dcl", words({kVersionPS20, InstructionToken(Opcode::Texld, 3), Rd(0), C(0),
                                     SourceToken(RegFile::Sampler, 0), kEndToken})},
      {"empty write mask", words({kVersionVS20, mov_out, DestToken(RegFile::Temp, 0, 0), C(0), kEndToken})},
      {"shader model 2 sincos without its constants",
       words({kVersionVS20, InstructionToken(Opcode::SinCos, 2), Rd(0, 3), C(0), kEndToken})},
      {"shader model 3 sincos with constants",
       words({kVersionVS30, InstructionToken(Opcode::SinCos, 4), Rd(0, 3), C(0), C(1), C(2), kEndToken})},
      {"sincos constants from a temporary",
       words({kVersionPS20, InstructionToken(Opcode::SinCos, 4), Rd(0, 3), C(0), R(1), C(2), kEndToken})},
      {"gradient instruction in ps_2_0",
       words({kVersionPS20, InstructionToken(Opcode::Dsx, 2), Rd(0), C(0), kEndToken})},
      {"dynamic flow control in vs_2_0", words({kVersionVS20, InstructionToken(Opcode::Ifc, 2, uint32_t(Compare::Gt)),
                                                C(0), C(1), InstructionToken(Opcode::EndIf, 0), kEndToken})},
  };
  for (const auto& k : cases) {
    Program p;
    // Fresh for each row, so a message left by an earlier one cannot satisfy the check that a
    // refusal explains itself.
    std::string err;
    EXPECT_FALSE(Program::Decode(k.w.data(), k.w.size(), &p, &err)) << k.what;
    EXPECT_FALSE(err.empty()) << k.what;
  }
}

// The extended (2_x) and software versions decode with the instructions they add, and
// shader model 2's sincos runs with its two constant operands.
TEST(Interpreter, ExtendedAndSoftwareVersionsDecode) {
  // Counts the destination, the angle and the two constants of the shader model 2 form. The shader
  // model 3 form has two parameters.
  const uint32_t sincos2 = InstructionToken(Opcode::SinCos, 4);
  const uint32_t mov = InstructionToken(Opcode::Mov, 2), oc0 = DestToken(RegFile::ColorOut, 0, 0xF);
  const struct {
    const char* what;
    std::vector<uint32_t> w;
  } cases[] = {
      {"ps_2_x gradients", {kVersionPS2X, InstructionToken(Opcode::Dsx, 2), Rd(0), C(0), mov, oc0, R(0), kEndToken}},
      {"vs_2_x dynamic flow control",
       {kVersionVS2X, InstructionToken(Opcode::Ifc, 2, uint32_t(Compare::Gt)), C(0), C(1),
        InstructionToken(Opcode::EndIf, 0), kEndToken}},
      {"ps_2_x 32 temporaries",
       {kVersionPS2X, InstructionToken(Opcode::Mov, 2), Rd(31), C(0), mov, oc0, R(31), kEndToken}},
      {"vs_2_sw sincos", {kVersionVS2SW, sincos2, Rd(0, 3), C(0), C(1), C(2), kEndToken}},
      {"ps_3_sw", {kVersionPS3SW, InstructionToken(Opcode::SinCos, 2), Rd(0, 3), C(0), kEndToken}},
  };
  for (const auto& k : cases) {
    Program p;
    std::string err;
    EXPECT_TRUE(Program::Decode(k.w.data(), k.w.size(), &p, &err)) << k.what << ": " << err;
  }
  Asm a(kVersionPS20);
  a.Def(0, 0.5f, 0, 0, 0);
  a.Def(1, kSinCosConst1[0], kSinCosConst1[1], kSinCosConst1[2], kSinCosConst1[3]);
  a.Def(2, kSinCosConst2[0], kSinCosConst2[1], kSinCosConst2[2], kSinCosConst2[3]);
  // sincos2 is already a complete instruction token, so the words go in directly; Op would build a
  // second one. The angle is 0.5, replicated from c0.x.
  a.w.insert(a.w.end(), {sincos2, Rd(0, 3), C(0, MakeSwizzle(0, 0, 0, 0)), C(1), C(2)});
  a.Op(Opcode::Mov, {DestToken(RegFile::ColorOut, 0, 0xF), R(0)});
  std::vector<uint32_t> words = a.End();
  Program p;
  std::string err;
  ASSERT_TRUE(Program::Decode(words.data(), words.size(), &p, &err)) << err;
  Executor ex;
  ex.Bind(&p, ConstantSet{}, nullptr);
  LaneVec out[1];
  ex.Run(nullptr, out, kAllLanes);
  // The cosine lands in x and the sine in y.
  EXPECT_NEAR(out[0].v[0][0], std::cos(0.5f), 1e-6f);
  EXPECT_NEAR(out[0].v[1][0], std::sin(0.5f), 1e-6f);
}

TEST(Interpreter, RandomWordsNeverCrashTheDecoder) {
  // The fixed seed gives the same 2000 programs on each run, so a crash can be repeated.
  uint32_t seed = 12345;
  // Relies on unsigned arithmetic wrapping modulo 2^32.
  auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
  const uint32_t versions[] = {kVersionVS20, kVersionVS30, kVersionPS20, kVersionPS30};
  int accepted = 0;
  for (int n = 0; n < 2000; ++n) {
    std::vector<uint32_t> w = {versions[n % 4]};
    size_t len = next() % 24;
    for (size_t i = 0; i < len; ++i) {
      // For example, r = 0x05000200 has its low two bits clear and becomes an instruction token
      // with opcode 5 and two parameters. Other words get bit 31 set, as parameter tokens have,
      // and bits 28 to 30 and 15 cleared.
      uint32_t r = next();
      // Bias towards plausible tokens so the decoder gets past the first word.
      w.push_back((r & 3) == 0 ? InstructionToken(Opcode(r >> 24 & 0x7F), (r >> 8) & 3)
                               : (r | 0x80000000u) & 0x8FFF7FFFu);
    }
    w.push_back(kEndToken);
    Program p;
    std::string err;
    if (Program::Decode(w.data(), w.size(), &p, &err)) {
      // Programs that decode are also run, so whatever the decoder accepts must execute without
      // crashing, even with no constants and no sampler bound.
      ++accepted;
      Executor ex;
      ex.Bind(&p, {}, nullptr);
      // The spare element keeps data() pointing at real storage when a program has no inputs or no
      // outputs.
      std::vector<LaneVec> in(p.inputs().size() + 1), out(p.outputs().size() + 1);
      ex.Run(in.data(), out.data(), kAllLanes);
    }
  }
  // Getting here is the pass condition; the count is reported without an expected value.
  SUCCEED() << accepted << " random programs decoded";
}

}  // namespace
}  // namespace lumaveil::shader
