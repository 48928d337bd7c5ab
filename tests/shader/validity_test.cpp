// The per-version rules the decoder validates by: each case is a valid program and the same
// program with one rule broken, which the decoder refuses with a message naming the rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interpreter.h"
#include "opinfo.h"
#include "validity.h"

namespace lumaveil::shader {
namespace {

using Words = std::vector<uint32_t>;

// params has to count each word that follows, including the extra token of a predicate or an
// address register. A mov under p0 or through a0 therefore takes 3, not 2.
uint32_t Ins(Opcode op, uint32_t params, bool predicated = false) {
  return InstructionToken(op, params, 0, predicated);
}
uint32_t Rd(uint32_t i, uint32_t mask = 0xF, bool sat = false) { return DestToken(RegFile::Temp, i, mask, sat); }
uint32_t R(uint32_t i, uint32_t swz = kSwizzleIdentity, SrcMod m = SrcMod::None) {
  return SourceToken(RegFile::Temp, i, swz, m);
}
uint32_t C(uint32_t i, uint32_t swz = kSwizzleIdentity, SrcMod m = SrcMod::None) {
  return SourceToken(RegFile::Const, i, swz, m);
}
uint32_t T(uint32_t i, uint32_t swz = kSwizzleIdentity, SrcMod m = SrcMod::None) {
  return SourceToken(RegFile::Texture, i, swz, m);
}
uint32_t S(uint32_t i) { return SourceToken(RegFile::Sampler, i); }
uint32_t OC(uint32_t i, uint32_t mask = 0xF) { return DestToken(RegFile::ColorOut, i, mask); }
// Vertex versions before 3.0 write the position to this fixed register, so it needs no dcl, unlike
// o0 in the vs_3_0 case.
const uint32_t kOPos = DestToken(RegFile::RastOut, kRastPosition, 0xF);

// Words that declare t0..t3 and a 2D s0..s3 for a ps_2_0 program.
Words PixelDeclarations() {
  Words w;
  for (uint32_t i = 0; i < 4; ++i) {
    w.insert(w.end(), {Ins(Opcode::Dcl, 2), UsageToken(Usage::TexCoord, i), DestToken(RegFile::Texture, i, 0xF)});
    // The usage here is a filler; the texture type is what makes the sampler 2D.
    w.insert(w.end(), {Ins(Opcode::Dcl, 2), UsageToken(Usage::Position, 0, TextureType::Tex2D),
                       DestToken(RegFile::Sampler, i, 0xF)});
  }
  return w;
}

// An empty part adds nothing, which lets a case leave an instruction out of one twin.
Words Build(uint32_t version, std::initializer_list<Words> parts) {
  Words w = {version};
  for (const Words& p : parts) w.insert(w.end(), p.begin(), p.end());
  w.push_back(kEndToken);
  return w;
}

Words Repeat(const Words& instruction, int n) {
  Words w;
  for (int i = 0; i < n; ++i) w.insert(w.end(), instruction.begin(), instruction.end());
  return w;
}

struct RuleCase {
  const char* rule;
  const char* message;  // part of the decoder's refusal
  // Builds the valid program for false and the broken one for true. Some of the lambdas capture
  // locals of the test by reference, so they have to be called inside its body.
  std::function<Words(bool broken)> program;
  // Applied to both twins, so a case that turns a capability off needs a valid twin that does not
  // depend on it.
  ShaderCaps caps = ShaderCaps();
};

TEST(Validity, EachBrokenRuleIsRefusedAndItsValidTwinDecodes) {
  // A ps_2_0 program that leaves oC0 unwritten is refused, so pixel cases end with this to keep
  // that rule from hiding the one under test.
  const Words write_oc0 = {Ins(Opcode::Mov, 2), OC(0), R(0)};
  // yzxw is one of the swizzles ps_2_0 accepts and yxzw is not, although both only reorder
  // components.
  const uint32_t yxzw = MakeSwizzle(1, 0, 2, 3), yzxw = MakeSwizzle(1, 2, 0, 3), xxxx = MakeSwizzle(0, 0, 0, 0);
  ShaderCaps no_gradients;
  no_gradients.gradients = false;
  const RuleCase kCases[] = {
      {"_abs exists in shader model 3 only", "_abs",
       [](bool b) {
         return Build(kVersionVS20,
                      {{Ins(Opcode::Add, 3), Rd(0), C(0, kSwizzleIdentity, b ? SrcMod::Abs : SrcMod::None), C(1),
                        Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"vertex _sat exists from vs_3_0", "_sat",
       [](bool b) {
         return Build(kVersionVS20, {{Ins(Opcode::Mov, 2), Rd(0, 0xF, b), C(0), Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"ps_2_0 swizzles are .xyzw, replicates, .yzxw, .zxyw, .wzyx", "arbitrary swizzles",
       [&](bool b) {
         return Build(kVersionPS20, {{Ins(Opcode::Mov, 2), Rd(0), C(0, b ? yxzw : yzxw)}, write_oc0});
       }},
      {"ps_2_0 writes oC# whole", "written whole",
       [](bool b) {
         return Build(kVersionPS20, {{Ins(Opcode::Mov, 2), OC(0, b ? 0x7 : 0xF), C(0)}});
       }},
      {"ps_2_0 writes oC# by mov", "plain mov",
       [](bool b) {
         return Build(kVersionPS20,
                      {b ? Words{Ins(Opcode::Add, 3), OC(0), C(0), C(1)} : Words{Ins(Opcode::Mov, 2), OC(0), C(0)}});
       }},
      {"ps_2_0 writes oC# once", "written twice",
       [&](bool b) {
         return Build(kVersionPS20, {write_oc0, b ? write_oc0 : Words{}});
       }},
      {"ps_2_x writes oC# outside dynamic flow control", "dynamic flow control",
       [](bool b) {
         // Both twins hold the same three instructions, and only the place of the write changes:
         // inside the ifc block or after it. Ins has no control argument, so the comparison goes
         // through InstructionToken.
         const Words if_gt = {InstructionToken(Opcode::Ifc, 2, uint32_t(Compare::Gt)), C(0), C(1)};
         const Words write = {Ins(Opcode::Mov, 2), OC(0), C(0)}, endif = {Ins(Opcode::EndIf, 0)};
         return Build(kVersionPS2X, b ? std::initializer_list<Words>{if_gt, write, endif}
                                      : std::initializer_list<Words>{if_gt, endif, write});
       }},
      {"ps_2_0 always writes oC0", "oC0 is not written",
       [](bool b) {
         // Writing oC1 alone is a legal mov, but it leaves oC0 unwritten.
         return Build(kVersionPS20, {{Ins(Opcode::Mov, 2), OC(b ? 1 : 0), C(0)}});
       }},
      {"ps_2_0 texld reads unswizzled coordinates", "coordinates",
       [&](bool b) {
         return Build(kVersionPS20, {PixelDeclarations(),
                                     {Ins(Opcode::Texld, 3), Rd(0), T(0, b ? xxxx : kSwizzleIdentity), S(0)},
                                     write_oc0});
       }},
      {"ps_2_0 texld reads unmodified coordinates", "coordinates",
       [&](bool b) {
         return Build(kVersionPS20,
                      {PixelDeclarations(),
                       {Ins(Opcode::Texld, 3), Rd(0), T(0, kSwizzleIdentity, b ? SrcMod::Negate : SrcMod::None), S(0)},
                       write_oc0});
       }},
      {"ps_2_0 texld writes a whole r#", "whole r#",
       [&](bool b) {
         return Build(kVersionPS20,
                      {PixelDeclarations(), {Ins(Opcode::Texld, 3), Rd(0, b ? 0x3 : 0xF), T(0), S(0)}, write_oc0});
       }},
      {"texture reads depend at most to third order in ps_2_0", "order 4",
       [&](bool b) {
         // The read from t0 has order 0, and each later one takes its coordinates from the
         // previous result, which adds one. The valid twin fills r0 to r3 and ends at order 3; the
         // broken one adds r4 at order 4.
         Words reads = {Ins(Opcode::Texld, 3), Rd(0), T(0), S(0)};
         // k % 4 sends the fifth read back to s0, as only s0 to s3 are declared.
         for (uint32_t k = 1; k < (b ? 5u : 4u); ++k)
           reads.insert(reads.end(), {Ins(Opcode::Texld, 3), Rd(k), R(k - 1), S(k % 4)});
         reads.insert(reads.end(), {Ins(Opcode::Mov, 2), OC(0), R(b ? 4 : 3)});
         return Build(kVersionPS20, {PixelDeclarations(), reads});
       }},
      {"ps_2_0 has 64 arithmetic slots", "instruction slots",
       [&](bool b) {
         // The mov in write_oc0 takes a slot too: 63 + 1 = 64 just fits and 64 + 1 = 65 does not.
         return Build(kVersionPS20, {Repeat({Ins(Opcode::Mov, 2), Rd(0), C(0)}, b ? 64 : 63), write_oc0});
       }},
      {"vs_1_1 has 128 slots", "instruction slots",
       [](bool b) {
         // No closing mov is added here, so the repeat count is the slot count. Writing oPos each
         // time also gives the program its position output.
         return Build(kVersionVS11, {Repeat({Ins(Opcode::Mov, 2), kOPos, C(0)}, b ? 129 : 128)});
       }},
      {"shader model 2's sincos takes two constants", "source parameter missing",
       [](bool b) {
         // The broken twin uses the two-parameter form, which belongs to shader model 3.
         return Build(kVersionVS20, {b ? Words{Ins(Opcode::SinCos, 2), Rd(0, 0x3), C(0, xxxx)}
                                       : Words{Ins(Opcode::SinCos, 4), Rd(0, 0x3), C(0, xxxx), C(1), C(2)},
                                     {Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"sm2 sincos takes two different constants", "different c#",
       [](bool b) {
         return Build(kVersionVS20, {{Ins(Opcode::SinCos, 4), Rd(0, 0x3), C(0, MakeSwizzle(0, 0, 0, 0)), C(1),
                                      C(b ? 1 : 2), Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"sincos writes .x, .y or .xy", "write mask",
       [](bool b) {
         return Build(kVersionVS30,
                      {{Ins(Opcode::Dcl, 2), UsageToken(Usage::Position, 0), DestToken(RegFile::Output, 0, 0xF),
                        Ins(Opcode::SinCos, 2), Rd(0, b ? 0xF : 0x3), C(0, xxxx)}});
       }},
      {"m4x4 reads its matrix unmodified", "matrix",
       [](bool b) {
         // The matrix operand names c4 and stands for the four registers c4 to c7. The modifier is
         // refused on it.
         return Build(kVersionVS20,
                      {{Ins(Opcode::M4x4, 3), kOPos, C(0), C(4, kSwizzleIdentity, b ? SrcMod::Negate : SrcMod::None)}});
       }},
      {"rcp reads one component", "one component",
       [](bool b) {
         // The broken swizzle is .xyyy, which names two different components; .xxxx names one.
         return Build(kVersionVS20, {{Ins(Opcode::Rcp, 2), Rd(0, 0x1), C(0, b ? MakeSwizzle(0, 1, 1, 1) : xxxx),
                                      Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"crs writes a register it does not read", "crs",
       [](bool b) {
         // The broken twin has r0 as both destination and source. A cross product reads components
         // after others are written, so the two must differ.
         return Build(kVersionVS20, {{Ins(Opcode::Mov, 2), Rd(0), C(0), Ins(Opcode::Crs, 3), Rd(b ? 0 : 1, 0x7), R(0),
                                      C(1), Ins(Opcode::Mov, 2), kOPos, R(1)}});
       }},
      {"vs_2_0 has no predication (nor p0)", "p0",
       [](bool b) {
         // The predicated mov is the same in both twins; only the version changes, as vs_2_x has
         // p0 and vs_2_0 does not.
         return Build(b ? kVersionVS20 : kVersionVS2X,
                      {{Ins(Opcode::Mov, 3, true), kOPos, C(0), SourceToken(RegFile::Predicate, 0, xxxx)}});
       }},
      {"ps_2_x without the gradient cap has no dsx", "gradient",
       [&](bool b) {
         // Both twins run with gradients turned off. ps_3_0 has dsx whatever the capability says,
         // so it serves as the valid one, while ps_2_x depends on the capability.
         return Build(b ? kVersionPS2X : kVersionPS30, {{Ins(Opcode::Dsx, 2), Rd(0), C(0)}, write_oc0});
       },
       no_gradients},
      {"ps_2_0 has no integer constants", "not available",
       [&](bool b) {
         return Build(b ? kVersionPS20 : kVersionPS2X,
                      {{Ins(Opcode::Defi, 5), DestToken(RegFile::ConstInt, 0, 0xF), 1, 0, 1, 0}, write_oc0});
       }},
      {"vs_1_1 loads a0 with mov", "mova not available",
       [](bool b) {
         return Build(kVersionVS11, {{Ins(b ? Opcode::Mova : Opcode::Mov, 2), DestToken(RegFile::Addr, 0, 0x1),
                                      C(0, xxxx), Ins(Opcode::Mov, 2), kOPos, C(1)}});
       }},
      {"vs_1_1 frc writes .y or .xy", "write mask",
       [](bool b) {
         // Mask 0x1 is .x alone, which vs_1_1 refuses for frc; 0x3 is .xy.
         return Build(kVersionVS11,
                      {{Ins(Opcode::Frc, 2), Rd(0, b ? 0x1 : 0x3), C(0), Ins(Opcode::Mov, 2), kOPos, R(0)}});
       }},
      {"vs_1_1 addresses through a0.x", "a0.x",
       [](bool b) {
         // The true flag marks c1 as relative, and the token after it names the address register
         // and its component. That extra token is why the mov counts three parameters.
         return Build(kVersionVS11,
                      {{Ins(Opcode::Mov, 2), DestToken(RegFile::Addr, 0, 0x1), C(0, xxxx), Ins(Opcode::Mov, 3), kOPos,
                        SourceToken(RegFile::Const, 1, kSwizzleIdentity, SrcMod::None, true),
                        SourceToken(RegFile::Addr, 0, b ? MakeSwizzle(1, 1, 1, 1) : xxxx)}});
       }},
      {"declarations come first", "dcl after",
       [&](bool b) {
         // Both twins hold the same instructions, with the dcl before or after the first mov.
         const Words dcl = {Ins(Opcode::Dcl, 2), UsageToken(Usage::TexCoord, 0), DestToken(RegFile::Texture, 0, 0xF)};
         const Words mov = {Ins(Opcode::Mov, 2), Rd(0), T(0)};
         return Build(kVersionPS20, {b ? mov : dcl, b ? dcl : mov, write_oc0});
       }},
  };
  for (const RuleCase& c : kCases) {
    Program p;
    std::string error;
    const Words valid = c.program(false), broken = c.program(true);
    EXPECT_TRUE(Program::Decode(valid.data(), valid.size(), &p, &error, c.caps)) << c.rule << ": " << error;
    // Cleared so that the text searched below can only come from the broken twin.
    error.clear();
    EXPECT_FALSE(Program::Decode(broken.data(), broken.size(), &p, &error, c.caps)) << c.rule;
    // Being refused is not enough. Without this check a twin that broke some other rule by
    // accident would pass.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.rule << ": " << error;
  }
}

// vs_1_1 programs run: a0 loaded by mov rounds to nearest, as mova does.
TEST(Validity, Vs11ProgramsRunWithMovIntoA0) {
  // Words holds raw bits, so the floats are spelled as such: 0x3FCCCCCD is 1.6 for c0.x and
  // 0x40400000 is 3.0 for c3.x.
  const Words w = Build(kVersionVS11, {{Ins(Opcode::Def, 5), DestToken(RegFile::Const, 0, 0xF), 0x3FCCCCCD, 0, 0, 0,
                                        Ins(Opcode::Def, 5), DestToken(RegFile::Const, 3, 0xF), 0x40400000, 0, 0, 0,
                                        Ins(Opcode::Mov, 2), DestToken(RegFile::Addr, 0, 0x1),
                                        C(0, MakeSwizzle(0, 0, 0, 0)), Ins(Opcode::Mov, 3), kOPos,
                                        SourceToken(RegFile::Const, 1, kSwizzleIdentity, SrcMod::None, true),
                                        SourceToken(RegFile::Addr, 0, MakeSwizzle(0, 0, 0, 0))}});
  Program p;
  std::string error;
  ASSERT_TRUE(Program::Decode(w.data(), w.size(), &p, &error)) << error;
  EXPECT_EQ(p.version(), kVersionVS11);
  // The listing must still say mov, even though the instruction does the work of mova.
  EXPECT_NE(Disassemble(p).find("mov a0.x, c0.x"), std::string::npos) << Disassemble(p);
  Executor ex;
  ex.Bind(&p, ConstantSet{}, nullptr);
  LaneVec out[1];
  ex.Run(nullptr, out, kAllLanes);
  // Truncating 1.6 would load 1 into a0 and read c2 instead.
  EXPECT_EQ(out[0].v[0][0], 3.0f);  // c[round(1.6) + 1] = c3
}

}  // namespace
}  // namespace lumaveil::shader
