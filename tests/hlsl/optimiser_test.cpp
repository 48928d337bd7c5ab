// The optimiser's passes on hand-built IR: the rewrites each is for, and the cases where
// it must keep the code as it is (the corpus checks whole shaders' results).
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "hlsl.h"
#include "opt.h"
#include "opt_passes.h"
#include "preshader.h"
#include "profiles.h"

namespace lumaveil::hlsl::test {
namespace {

IrSrc Src(RegFile f, uint32_t index, const char* swz = "xyzw", SrcMod mod = SrcMod::None) {
  IrSrc s;
  s.file = f;
  s.index = index;
  s.mod = mod;
  for (int p = 0; p < 4; ++p) s.swz[p] = uint8_t(swz[p] == 'w' ? 3 : swz[p] - 'x');
  return s;
}
IrSrc T(uint32_t v, const char* swz = "xyzw", SrcMod mod = SrcMod::None) { return Src(RegFile::Temp, v, swz, mod); }
IrSrc C(uint32_t reg, const char* swz = "xyzw") { return Src(RegFile::Const, reg, swz); }
IrSrc V(uint32_t reg, const char* swz = "xyzw") { return Src(RegFile::Input, reg, swz); }

IrInst Op(Opcode op, RegFile f, uint32_t index, uint8_t mask, std::initializer_list<IrSrc> srcs, bool sat = false) {
  IrInst in = IrWrite(op, f, index, mask, srcs);
  in.sat = sat;
  return in;
}
IrInst OpT(Opcode op, uint32_t v, uint8_t mask, std::initializer_list<IrSrc> srcs, bool sat = false) {
  return Op(op, RegFile::Temp, v, mask, srcs, sat);
}
IrInst Mova(IrSrc s) { return IrWrite(Opcode::Mova, RegFile::Addr, 0, 1, {s}); }

IrProgram Program(uint32_t version, uint32_t vregs, std::initializer_list<IrInst> code) {
  IrProgram p;
  p.version = version;
  p.vregs = vregs;
  p.code = code;
  return p;
}

int Count(const IrProgram& p, Opcode op) {
  int n = 0;
  for (const IrInst& in : p.code) n += in.op == op;
  return n;
}

// The output write of a program: its last instruction.
const IrInst& Last(const IrProgram& p) { return p.code.back(); }

TEST(OptimiserTest, AddressLoadsAreSharedOnlyWhileA0StillHoldsTheirValue) {
  struct Case {
    const char* what;
    IrInst between;
    int movas;
  };
  const Case cases[] = {
      {"nothing in between", OpT(Opcode::Mul, 2, 0x1, {V(1, "xxxx"), C(0)}), 1},
      {"index register rewritten", OpT(Opcode::Mul, 0, 0x1, {V(1, "xxxx"), C(0)}), 2},
      {"flow control", IrFlow(Opcode::EndRep), 2},
  };
  for (const Case& c : cases) {
    IrProgram p = Program(shader::kVersionVS20, 3,
                          {
                              OpT(Opcode::Mov, 0, 0x1, {V(0)}),
                              Mova(T(0, "xxxx")),
                              OpT(Opcode::Mov, 1, 0xF, {C(4)}),
                              c.between,
                              Mova(T(0, "xxxx")),
                              OpT(Opcode::Mov, 1, 0xF, {C(8)}),
                          });
    ShareAddressLoads(p);
    EXPECT_EQ(Count(p, Opcode::Mova), c.movas) << c.what;
  }
}

TEST(OptimiserTest, IndexedConstantsPropagateOnlyWhileTheIndexHolds) {
  for (bool reload : {false, true}) {
    IrSrc row = C(10);
    row.relative = true;
    IrProgram p = Program(shader::kVersionVS20, 4,
                          {
                              OpT(Opcode::Mov, 0, 0x1, {V(1, "xxxx")}),
                              Mova(T(0, "xxxx")),
                              OpT(Opcode::Mov, 1, 0xF, {row}),
                              reload ? Mova(V(1, "yyyy")) : OpT(Opcode::Mov, 3, 0x1, {V(2)}),
                              Op(Opcode::Mul, RegFile::RastOut, 0, 0xF, {V(0), T(1)}),
                          });
    Optimise(p);
    const IrInst& mul = Last(p);
    ASSERT_EQ(mul.op, Opcode::Mul);
    EXPECT_EQ(mul.src[1].relative, !reload) << (reload ? "a0 reloaded between read and use" : "a0 unchanged");
    EXPECT_EQ(Count(p, Opcode::Mov), reload ? 1 : 0);
  }
}

TEST(OptimiserTest, ResultsAreWrittenStraightIntoOutputsExceptPixelShader2Colours) {
  struct Case {
    uint32_t version;
    RegFile out;
    bool direct;
  };
  const Case cases[] = {
      {shader::kVersionVS20, RegFile::RastOut, true},
      {shader::kVersionPS30, RegFile::ColorOut, true},
      {shader::kVersionPS20, RegFile::ColorOut, false},  // ps_2_0 writes oC# with mov only
  };
  for (const Case& c : cases) {
    IrProgram p = Program(c.version, 1,
                          {
                              OpT(Opcode::Add, 0, 0xF, {V(0), C(0)}),
                              Op(Opcode::Mov, c.out, 0, 0xF, {T(0)}),
                          });
    Optimise(p);
    ASSERT_EQ(p.code.size(), c.direct ? 1u : 2u) << int(c.out);
    EXPECT_EQ(Last(p).op, c.direct ? Opcode::Add : Opcode::Mov);
    EXPECT_EQ(Last(p).dfile, c.out);
  }
}

TEST(OptimiserTest, CoalescingFoldsTheMovsSwizzleAndSaturateButNotANegation) {
  // mov_sat o.xy, t.yx: the add computes o.x from the operands' y and o.y from their x.
  IrProgram p = Program(shader::kVersionVS20, 1,
                        {
                            OpT(Opcode::Add, 0, 0x3, {V(0), C(0, "xzzw")}),
                            Op(Opcode::Mov, RegFile::TexCrdOut, 0, 0x3, {T(0, "yxzw")}, true),
                        });
  Optimise(p);
  ASSERT_EQ(p.code.size(), 1u);
  const IrInst& add = p.code[0];
  EXPECT_TRUE(add.sat);
  EXPECT_EQ(add.dfile, RegFile::TexCrdOut);
  EXPECT_EQ(add.src[0].swz[0], 1);
  EXPECT_EQ(add.src[0].swz[1], 0);
  EXPECT_EQ(add.src[1].swz[0], 2);  // C's y position read z
  EXPECT_EQ(add.src[1].swz[1], 0);

  IrProgram neg = Program(shader::kVersionVS20, 1,
                          {
                              OpT(Opcode::Add, 0, 0xF, {V(0), C(0)}),
                              Op(Opcode::Mov, RegFile::TexCrdOut, 0, 0xF, {T(0, "xyzw", SrcMod::Negate)}),
                          });
  Optimise(neg);
  EXPECT_EQ(neg.code.size(), 2u);
}

TEST(OptimiserTest, MultiplyAddFusion) {
  struct Case {
    const char* what;
    IrInst mul;
    IrInst add;
    bool extra_reader;
    bool fused;
    SrcMod product, addend;
  };
  const IrInst mul = OpT(Opcode::Mul, 0, 0xF, {V(0), C(0)});
  const Case cases[] = {
      {"a*b + c", mul, OpT(Opcode::Add, 1, 0xF, {T(0), C(1)}), false, true, SrcMod::None, SrcMod::None},
      {"c + a*b", mul, OpT(Opcode::Add, 1, 0xF, {C(1), T(0)}), false, true, SrcMod::None, SrcMod::None},
      {"a*b - c", mul, OpT(Opcode::Sub, 1, 0xF, {T(0), C(1)}), false, true, SrcMod::None, SrcMod::Negate},
      {"c - a*b", mul, OpT(Opcode::Sub, 1, 0xF, {C(1), T(0)}), false, true, SrcMod::Negate, SrcMod::None},
      {"c + -(a*b)", mul, OpT(Opcode::Add, 1, 0xF, {C(1), T(0, "xyzw", SrcMod::Negate)}), false, true, SrcMod::Negate,
       SrcMod::None},
      {"saturated product", OpT(Opcode::Mul, 0, 0xF, {V(0), C(0)}, true), OpT(Opcode::Add, 1, 0xF, {T(0), C(1)}), false,
       false, SrcMod::None, SrcMod::None},
      {"product read twice", mul, OpT(Opcode::Add, 1, 0xF, {T(0), C(1)}), true, false, SrcMod::None, SrcMod::None},
  };
  for (const Case& c : cases) {
    IrProgram p = Program(shader::kVersionPS30, 2, {c.mul, c.add, Op(Opcode::Mov, RegFile::ColorOut, 0, 0xF, {T(1)})});
    if (c.extra_reader) p.code.push_back(Op(Opcode::Mov, RegFile::ColorOut, 1, 0xF, {T(0)}));
    FuseMultiplyAdd(p);
    RemoveDeadCode(p);
    EXPECT_EQ(Count(p, Opcode::Mad), c.fused ? 1 : 0) << c.what;
    if (!c.fused) continue;
    EXPECT_EQ(Count(p, Opcode::Mul), 0) << c.what;
    const IrInst& mad = p.code[0];
    EXPECT_EQ(mad.src[0].file, RegFile::Input) << c.what;
    EXPECT_EQ(mad.src[0].mod, c.product) << c.what;
    EXPECT_EQ(mad.src[2].index, 1u) << c.what;
    EXPECT_EQ(mad.src[2].mod, c.addend) << c.what;
  }
}

TEST(OptimiserTest, ComponentChainsMergeUnlessAnOperandIsComputedInBetween) {
  for (bool dependent : {false, true}) {
    // t0.x = v0.x * c0.x; t1 = ...; t0.y = (dependent ? t1 : v0).y * c0.y
    IrProgram p = Program(shader::kVersionVS20, 2,
                          {
                              OpT(Opcode::Mul, 0, 0x1, {V(0), C(0)}),
                              OpT(Opcode::Add, 1, 0xF, {V(1), C(1)}),
                              OpT(Opcode::Mul, 0, 0x2, {dependent ? T(1) : V(0), C(0)}),
                              Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(0, "xyxy"), T(1)}),
                          });
    MergeComponentChains(p);
    EXPECT_EQ(Count(p, Opcode::Mul), dependent ? 2 : 1) << dependent;
    if (!dependent) {
      EXPECT_EQ(p.code[0].mask, 0x3);
    }
  }
}

TEST(OptimiserTest, PixelShader2MergesOnlyIntoSwizzlesItAccepts) {
  // r.x = t0.y * c0.x; r.y = t0.x * c0.y merge into t0.yx, which ps_2_0 cannot read (and
  // ps_3_0 can); r.x = t0.y ..., r.y = t0.z ... merge into t0.yz (its .yzxw).
  struct Case {
    uint32_t version;
    const char* second;
    int muls;
  };
  const Case cases[] = {
      {shader::kVersionPS20, "xxxx", 2},
      {shader::kVersionPS30, "xxxx", 1},
      {shader::kVersionPS20, "zzzz", 1},
  };
  for (const Case& c : cases) {
    IrProgram p = Program(c.version, 1,
                          {
                              OpT(Opcode::Mul, 0, 0x1, {Src(RegFile::Texture, 0, "yyyy"), C(0)}),
                              OpT(Opcode::Mul, 0, 0x2, {Src(RegFile::Texture, 0, c.second), C(0)}),
                              Op(Opcode::Mov, RegFile::ColorOut, 0, 0x3, {T(0)}),
                          });
    p.arbitrary_swizzle = c.version >= shader::kVersionPS30;
    MergeComponentChains(p);
    EXPECT_EQ(Count(p, Opcode::Mul), c.muls) << c.version << " " << c.second;
  }
}

TEST(OptimiserTest, OneReciprocalForADivideByAScalar) {
  // v / s as lowered: one rcp per component of the same scalar, then the multiply.
  IrProgram p = Program(shader::kVersionVS20, 2,
                        {
                            OpT(Opcode::Rcp, 0, 0x1, {C(1, "xxxx")}),
                            OpT(Opcode::Rcp, 0, 0x2, {C(1, "xxxx")}),
                            OpT(Opcode::Rcp, 0, 0x4, {C(1, "xxxx")}),
                            OpT(Opcode::Rcp, 0, 0x8, {C(1, "xxxx")}),
                            Op(Opcode::Mul, RegFile::RastOut, 0, 0xF, {V(0), T(0)}),
                        });
  Optimise(p);
  EXPECT_EQ(Count(p, Opcode::Rcp), 1);
  EXPECT_EQ(p.code.size(), 2u);
}

TEST(OptimiserTest, RepeatedComputationsAreReadFromTheFirst) {
  IrProgram p = Program(shader::kVersionVS20, 3,
                        {
                            OpT(Opcode::Mul, 0, 0x1, {V(0), C(0)}),
                            OpT(Opcode::Mul, 1, 0x3, {V(0, "yxzw"), C(0, "yxzw")}),  // .y is the same product
                            OpT(Opcode::Add, 2, 0x1, {T(0), T(1, "yyyy")}),
                            Op(Opcode::Mov, RegFile::RastOut, 0, 0xF, {T(2, "xxxx")}),
                        });
  EliminateCommonSubexpressions(p);
  const IrInst& add = p.code[2];
  EXPECT_EQ(add.src[1].index, 0u);
  EXPECT_EQ(add.src[1].swz[0], 0);
}

TEST(OptimiserTest, TextureCoordinatesStayUnswizzled) {
  // A swizzled input copied into the coordinate register cannot be sampled from directly;
  // an unswizzled one is, with the unsampled padding gone.
  for (bool swizzled : {false, true}) {
    IrInst tex = OpT(Opcode::Texld, 1, 0xF, {T(0), Src(RegFile::Sampler, 0)});
    tex.coord_comps = 2;
    IrProgram p = Program(shader::kVersionPS20, 2,
                          {
                              OpT(Opcode::Mov, 0, 0x3, {Src(RegFile::Texture, 0, swizzled ? "yxzw" : "xyzw")}),
                              OpT(Opcode::Mov, 0, 0xC, {C(0, "xxxx")}),
                              tex,
                              Op(Opcode::Mov, RegFile::ColorOut, 0, 0xF, {T(1)}),
                          });
    Optimise(p);
    EXPECT_EQ(Count(p, Opcode::Mov), swizzled ? 2 : 1) << swizzled;
    const IrInst& texld = p.code[p.code.size() - 2];
    ASSERT_EQ(texld.op, Opcode::Texld);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(texld.src[0].swz[c], c) << swizzled;
  }
}

TEST(OptimiserTest, ComponentsOfLiteralsAloneAreComputedWhenCompiling) {
  // v0 = (t0.xy, 0), v1 = (c0.xy, -0.5): z of each operation below reads literals only and
  // becomes a move of its value (saturated where the operation saturates); x and y stay.
  struct Case {
    Opcode op;
    bool sat;
    float z;
  } cases[] = {{Opcode::Sub, false, 0.5f},
               {Opcode::Add, false, -0.5f},
               {Opcode::Sub, true, 0.5f},
               {Opcode::Add, true, 0.0f},
               {Opcode::Max, false, 0.0f}};
  for (const Case& c : cases) {
    IrProgram p = Program(shader::kVersionPS20, 3,
                          {
                              OpT(Opcode::Mov, 0, 0x3, {Src(RegFile::Texture, 0)}),
                              OpT(Opcode::Mov, 0, 0x4, {Src(RegFile::Const, kLiteralBase, "xxxx")}),
                              OpT(Opcode::Mov, 1, 0x3, {C(0)}),
                              OpT(Opcode::Mov, 1, 0x4, {Src(RegFile::Const, kLiteralBase, "yyyy")}),
                              OpT(c.op, 2, 0x7, {T(0), T(1)}, c.sat),
                              Op(Opcode::Mov, RegFile::ColorOut, 0, 0x7, {T(2)}),
                          });
    p.literals = {{0.0f, -0.5f, 0.0f, 0.0f}};
    ASSERT_TRUE(FoldLiteralLanes(p));
    ASSERT_EQ(p.code.size(), 7u);
    const IrInst& rest = p.code[4];
    const IrInst& z = p.code[5];
    EXPECT_EQ(rest.op, c.op);
    EXPECT_EQ(rest.mask, 0x3);
    ASSERT_EQ(z.op, Opcode::Mov);
    EXPECT_EQ(z.mask, 0x4);
    ASSERT_EQ(z.src[0].file, RegFile::Const);
    ASSERT_GE(z.src[0].index, kLiteralBase);
    EXPECT_EQ(p.literals[z.src[0].index - kLiteralBase][z.src[0].swz[2]], c.z) << int(c.op) << c.sat;
    EXPECT_FALSE(FoldLiteralLanes(p));  // nothing left to compute
  }
}

TEST(OptimiserTest, LoopsKeepTheirCopies) {
  // Inside a loop a temporary is rewritten every iteration: no propagation across it.
  IrProgram p = Program(shader::kVersionVS30, 2,
                        {
                            OpT(Opcode::Mov, 0, 0xF, {V(0)}),
                            IrFlow(Opcode::Rep),
                            OpT(Opcode::Mov, 1, 0xF, {T(0)}),
                            OpT(Opcode::Add, 0, 0xF, {T(1), C(0)}),
                            IrFlow(Opcode::EndRep),
                            Op(Opcode::Mov, RegFile::Output, 0, 0xF, {T(0)}),
                        });
  const size_t before = p.code.size();
  Optimise(p);
  EXPECT_EQ(p.code.size(), before);
}

TEST(OptimiserTest, Dp4OfAVectorWithLiteralZeroWIsADp3) {
  for (float w : {0.0f, 1.0f}) {
    IrProgram p = Program(shader::kVersionVS20, 1,
                          {
                              OpT(Opcode::Mov, 0, 0x7, {V(2)}),
                              OpT(Opcode::Mov, 0, 0x8, {C(kLiteralBase, "xxxx")}),
                              Op(Opcode::Dp4, RegFile::RastOut, 0, 0x1, {T(0), C(3)}),
                          });
    p.literals.push_back({w, 0, 0, 0});
    Optimise(p);
    EXPECT_EQ(Count(p, Opcode::Dp3), w == 0.0f ? 1 : 0) << w;
    // With w = 1 the gather stays, as one mad.
    EXPECT_EQ(Count(p, Opcode::Mad), w == 0.0f ? 0 : 1) << w;
    EXPECT_EQ(Count(p, Opcode::Mov), 0) << w;
    EXPECT_EQ(p.literals.size(), w == 0.0f ? 0u : 1u) << w;
  }
}

TEST(OptimiserTest, LiteralGatherIsOneMadWhereOperandsAllowIt) {
  // r.xyz = source; r.w = 2; out = dot(r, c3): one mad when the source is not a constant (a
  // vertex shader reads one constant register per instruction) and the profile takes the
  // swizzle repeating a copied component (ps_2_0 does not).
  struct Case {
    uint32_t version;
    IrSrc source;
    bool merged;
  };
  const Case cases[] = {
      {shader::kVersionVS20, V(2), true},
      {shader::kVersionVS20, C(1), false},
      {shader::kVersionPS20, V(2), false},
  };
  for (const Case& c : cases) {
    IrProgram p = Program(c.version, 2,
                          {
                              OpT(Opcode::Mov, 0, 0x7, {c.source}),
                              OpT(Opcode::Mov, 0, 0x8, {C(kLiteralBase, "xxxx")}),
                              Op(Opcode::Dp4, RegFile::Temp, 1, 0x1, {T(0), C(3)}),
                              Op(Opcode::Mov, RegFile::ColorOut, 0, 0xF, {T(1, "xxxx")}),
                          });
    p.arbitrary_swizzle = c.version != shader::kVersionPS20;
    p.literals.push_back({2, 0, 0, 0});
    Optimise(p);
    EXPECT_EQ(Count(p, Opcode::Mad), c.merged ? 1 : 0) << c.version << " " << int(c.source.file);
    if (!c.merged) continue;
    // 1 and 0 select the copy, 0 and 2 give w: every literal read comes from one register.
    const IrInst& mad = p.code[0];
    EXPECT_EQ(mad.src[1].index, mad.src[2].index);
    const auto& reg = p.literals[mad.src[1].index - kLiteralBase];
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(reg[mad.src[1].swz[q]], q == 3 ? 0.0f : 1.0f) << q;
      EXPECT_EQ(reg[mad.src[2].swz[q]], q == 3 ? 2.0f : 0.0f) << q;
    }
    EXPECT_EQ(mad.src[0].swz[3], mad.src[0].swz[0]);
  }
}

TEST(OptimiserTest, LiteralIdentitiesSeenThroughCopiesBecomeModifiers) {
  // t = literal; r = x op t; out = r: an identity leaves one mov into the output reading x
  // (negated for a multiply by -1 or a subtraction from 0); anything else stays an op.
  struct Case {
    Opcode op;
    float literal;
    bool literal_first;
    bool identity;
    SrcMod mod;
  };
  const Case cases[] = {
      {Opcode::Mul, 1, false, true, SrcMod::None},  {Opcode::Mul, -1, true, true, SrcMod::Negate},
      {Opcode::Add, 0, true, true, SrcMod::None},   {Opcode::Sub, 0, false, true, SrcMod::None},
      {Opcode::Sub, 0, true, true, SrcMod::Negate}, {Opcode::Mul, 2, false, false, SrcMod::None},
      {Opcode::Add, 1, false, false, SrcMod::None},
  };
  for (const Case& c : cases) {
    IrSrc lit = C(kLiteralBase, "xxxx");
    IrProgram p = Program(shader::kVersionVS20, 2,
                          {
                              OpT(Opcode::Mov, 0, 0xF, {lit}),
                              OpT(c.op, 1, 0xF, {c.literal_first ? T(0) : V(0), c.literal_first ? V(0) : T(0)}),
                              Op(Opcode::Mov, RegFile::TexCrdOut, 0, 0xF, {T(1)}),
                          });
    p.literals.push_back({c.literal, 0, 0, 0});
    Optimise(p);
    std::string what = std::to_string(int(c.op)) + " " + std::to_string(c.literal);
    ASSERT_EQ(p.code.size(), 1u) << what;
    EXPECT_EQ(p.code[0].op, c.identity ? Opcode::Mov : c.op) << what;
    if (c.identity) {
      EXPECT_EQ(p.code[0].src[0].file, RegFile::Input) << what;
      EXPECT_EQ(p.code[0].src[0].mod, c.mod) << what;
    }
  }
}

TEST(OptimiserTest, UniformsKeepOnlyTheRegistersRead) {
  // A float4x4 whose last column is never read, an array read through a0, and a bound
  // uniform: the matrix shrinks to three registers, the array stays whole and the bound one
  // stays where it was put.
  const char* src = R"(
    float4x4 World;
    float4 Table[3];
    float4 Tint : register(c20);
    float4 VS(float4 p : POSITION, float4 i : BLENDINDICES) : POSITION {
      float3 w = mul(p, World).xyz;
      return float4(w, 1) + Table[(int)i.x] + Tint;
    }
    technique T { pass { VertexShader = compile vs_2_0 VS(); } })";
  CompileResult r = CompileEffect(src, CompileOptions{});
  ASSERT_TRUE(r.ok) << r.messages;
  ASSERT_EQ(r.effect.shaders.size(), 1u);
  std::map<std::string, std::pair<uint32_t, uint32_t>> regs;  // path -> first, count
  for (const ConstantBinding& b : r.effect.shaders[0].constants) regs[b.path] = {b.first_register, b.register_count};
  EXPECT_EQ(regs["World"], std::make_pair(0u, 3u));
  EXPECT_EQ(regs["Table"], std::make_pair(3u, 3u));
  EXPECT_EQ(regs["Tint"], std::make_pair(20u, 1u));
}

// Hoisting into a preshader takes only what is uniform, safe and paid for: c0 and c1 are
// uniforms, v0 an input. Flow control leaves uniform values uniform unless a loop steps
// them or a branch chooses between writes.
TEST(PreshaderTest, HoistsOnlyUniformValuesTheShaderReads) {
  const Profile& vs = ProfileByName("vs_2_0");
  const std::vector<UniformRange> uniforms = {{0, 1, false}, {1, 1, false}};
  struct Case {
    const char* what;
    IrProgram prog;
    uint32_t hoisted;
  };
  IrInst rep = IrFlow(Opcode::Rep, {Src(RegFile::ConstInt, 0)});
  Case cases[] = {
      {"a product of uniforms feeding the output",
       Program(shader::kVersionVS20, 2,
               {OpT(Opcode::Mul, 0, 0xF, {C(0), C(1)}), Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(0), V(0)})}),
       1},
      {"a copy of a uniform stays a register read",
       Program(shader::kVersionVS20, 2,
               {OpT(Opcode::Mov, 0, 0xF, {C(0, "yyyy")}), Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(0), V(0)})}),
       0},
      {"a value written partly from an input",
       Program(shader::kVersionVS20, 2,
               {OpT(Opcode::Mul, 0, 0x3, {C(0), C(1)}), OpT(Opcode::Mov, 0, 0xC, {V(0)}),
                Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(0), V(0)})}),
       0},
      {"a product of uniforms inside a loop",
       Program(shader::kVersionVS20, 2,
               {rep, OpT(Opcode::Mul, 0, 0xF, {C(0), C(1)}), Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(0), V(0)}),
                IrFlow(Opcode::EndRep)}),
       1},
      {"a value the loop steps",
       Program(shader::kVersionVS20, 2,
               {OpT(Opcode::Mov, 1, 0xF, {C(0)}), rep, OpT(Opcode::Add, 1, 0xF, {T(1), C(1)}), IrFlow(Opcode::EndRep),
                Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(1), V(0)})}),
       0},
      {"a value a branch chooses",
       Program(shader::kVersionVS20, 2,
               {OpT(Opcode::Mul, 1, 0xF, {C(0), C(1)}), IrFlow(Opcode::If, {Src(RegFile::ConstBool, 0)}),
                OpT(Opcode::Add, 1, 0xF, {C(0), C(1)}), IrFlow(Opcode::EndIf),
                Op(Opcode::Add, RegFile::RastOut, 0, 0xF, {T(1), V(0)})}),
       0},
  };
  for (Case& c : cases) {
    std::vector<UniformRange> ranges = uniforms;
    const size_t before = c.prog.code.size();
    PreshaderIr pre = HoistPreshader(c.prog, vs, ranges);
    EXPECT_EQ(pre.outputs, c.hoisted) << c.what;
    EXPECT_EQ(ranges.size(), uniforms.size() + c.hoisted) << c.what;
    if (c.hoisted == 0) EXPECT_EQ(c.prog.code.size(), before) << c.what;
  }
}

// A multiply-add of two uniforms and an input hoists the product; no more values are hoisted
// than the profile has constant registers left.
TEST(PreshaderTest, SplitsMultiplyAddsAndRespectsTheConstantLimit) {
  auto prog = [] {
    return Program(shader::kVersionVS20, 3,
                   {OpT(Opcode::Mad, 0, 0xF, {C(0), C(1), V(0)}), OpT(Opcode::Rcp, 1, 0x1, {C(0, "xxxx")}),
                    OpT(Opcode::Mul, 2, 0xF, {T(0), T(1, "xxxx")}), Op(Opcode::Mov, RegFile::RastOut, 0, 0xF, {T(2)})});
  };
  Profile tight = ProfileByName("vs_2_0");
  for (uint32_t consts : {4u, 3u, 2u}) {
    tight.consts = consts;
    IrProgram p = prog();
    std::vector<UniformRange> ranges = {{0, 1, false}, {1, 1, false}};
    PreshaderIr pre = HoistPreshader(p, tight, ranges);
    EXPECT_EQ(pre.outputs, consts - 2) << consts << " constant registers";
    if (pre.outputs == 0) continue;
    EXPECT_EQ(Count(p, Opcode::Mad), 0);
    EXPECT_EQ(Count(pre.program, Opcode::Mul), 1);
  }
}

// D3DXSHADER_NO_PRESHADER keeps the math in the shader.
TEST(PreshaderTest, NoPreshaderFlagKeepsTheShaderWhole) {
  const char* src = R"(
    float Time;
    float4 VS(float4 p : POSITION) : POSITION { return p * sin(Time * 3); }
    technique T { pass { VertexShader = compile vs_2_0 VS(); } })";
  for (uint32_t flags : {0u, kFlagNoPreshader}) {
    CompileOptions options;
    options.flags = flags;
    CompileResult r = CompileEffect(src, options);
    ASSERT_TRUE(r.ok) << r.messages;
    EXPECT_EQ(r.effect.shaders[0].preshader.bytecode.empty(), flags != 0);
    EXPECT_EQ(r.effect.shaders[0].instruction_slots < 2, flags == 0) << r.effect.shaders[0].instruction_slots;
  }
}

}  // namespace
}  // namespace lumaveil::hlsl::test
