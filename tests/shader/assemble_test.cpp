// The assembler: statements to tokens checked by hand against the encoding in bytecode.h,
// a round trip through the disassembler for every opcode, and messages for bad input.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assemble.h"
#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {
namespace {

std::vector<uint32_t> Words(const std::string& source) {
  AssembleResult r = Assemble(source);
  EXPECT_TRUE(r.ok) << source << "\n" << r.messages;
  return r.words;
}

std::string Disasm(const std::vector<uint32_t>& words) {
  Program p;
  std::string error;
  EXPECT_TRUE(Program::Decode(words.data(), words.size(), &p, &error)) << error;
  return Disassemble(p);
}

struct EncodingCase {
  const char* prelude;  // version and declarations the statement needs
  const char* statement;
  std::vector<uint32_t> words;  // the statement's words
};

// Words of `statement`: those the program has beyond the prelude's, without the end token.
TEST(Assemble, EncodesStatementsAsDocumented) {
  const EncodingCase kCases[] = {
      {"vs_2_0", "mov r0, c1", {0x02000001, 0x800F0000, 0x80E41001}},
      {"vs_3_0", "add_sat r1.xy, -r2.yx_abs, c3", {0x03000002, 0x80130001, 0x83010002, 0x80E41003}},
      {"vs_3_0", "ADD_SAT R1.XY, -R2_ABS.YX, C3", {0x03000002, 0x80130001, 0x83010002, 0x80E41003}},
      {"vs_2_0", "mov r0, c[a0.x + 5]", {0x03000001, 0x800F0000, 0x90E41005, 0x80003800}},
      {"vs_2_0", "mov r0, c2[a0.x]", {0x03000001, 0x800F0000, 0x90E41002, 0x80003800}},
      {"vs_2_0", "mova a0.x, c0.x", {0x0200002E, 0x80013800, 0x80001000}},
      {"vs_1_1", "mov a0.x, c0.x", {0x02000001, 0x80013800, 0x80001000}},
      {"vs_2_0", "sincos r0.xy, r1.x, c0, c1", {0x04000025, 0x80030000, 0x80000001, 0x80E41000, 0x80E41001}},
      {"vs_3_0", "sincos r0.xy, r1.x", {0x02000025, 0x80030000, 0x80000001}},
      {"vs_2_0", "dcl_texcoord1 v2.xy", {0x0200001F, 0x80010005, 0x80030802}},
      {"vs_2_0", "def c2, 1.0, -2, 0.5f, 0", {0x05000051, 0x800F1002, 0x3F800000, 0xC0000000, 0x3F000000, 0}},
      {"vs_2_0", "defi i0, 3, -1, 2, 0", {0x05000030, 0x800F1800, 3, 0xFFFFFFFF, 2, 0}},
      {"vs_2_0", "defb b1, true", {0x0200002F, 0x800F2001, 1}},
      {"ps_2_0", "dcl_cube s1", {0x0200001F, 0x98000000, 0x800F2801}},
      {"ps_2_0", "dcl t1.xy", {0x0200001F, 0x80010005, 0x80033001}},
      {"ps_2_0\ndcl t0\ndcl_2d s0", "texld_pp r0, t0, s0", {0x03000042, 0x802F0000, 0x80E43000, 0x80E42800}},
      {"ps_3_0", "(!p0.y) mov r0.x, r1", {0x13000001, 0x80010000, 0x80E40001, 0x81554800}},
      {"ps_3_0", "setp_ge p0.xz, r0, c1", {0x0303005E, 0x80054800, 0x80E40000, 0x80E41001}},
      {"ps_3_0", "if_lt r0.x, c0.y\nendif", {0x02040029, 0x80000000, 0x80551000, 0x0000002B}},
      {"vs_3_0\ndefi i0, 1, 0, 1, 0",
       "loop aL, i0\nmov r0, c[aL + 1]\nendloop",
       {0x0200001B, 0x80E44000, 0x80E41800, 0x03000001, 0x800F0000, 0x90E41001, 0x80004000, 0x0000001D}},
  };
  for (const EncodingCase& c : kCases) {
    std::string prelude = std::string(c.prelude) + "\n";
    // Shader model 2 pixel shaders end by writing oC0 (three words before the end token).
    const bool ps2 = prelude.rfind("ps_2", 0) == 0;
    const std::string tail = ps2 ? "mov oC0, c0\n" : "";
    const size_t tail_words = ps2 ? 3 : 0;
    std::vector<uint32_t> base = Words(prelude + tail);
    std::vector<uint32_t> all = Words(prelude + c.statement + "\n" + tail);
    ASSERT_GE(all.size(), base.size()) << c.statement;
    const auto first = all.begin() + std::ptrdiff_t(base.size() - 1 - tail_words);
    std::vector<uint32_t> mine(first, first + std::ptrdiff_t(all.size() - base.size()));
    EXPECT_EQ(mine, c.words) << c.statement;
    EXPECT_EQ(all.back(), kEndToken);
  }
}

TEST(Assemble, VersionTokens) {
  const std::pair<const char*, uint32_t> kCases[] = {
      {"vs_1_1", 0xFFFE0101},  {"vs.1.1", 0xFFFE0101},  {"vs_2_0", 0xFFFE0200},  {"vs_2_x", 0xFFFE0201},
      {"vs_2_sw", 0xFFFE02FF}, {"VS_3_0", 0xFFFE0300},  {"vs_3_sw", 0xFFFE03FF}, {"ps_1_1", 0xFFFF0200},
      {"ps.1.4", 0xFFFF0200},  {"ps_2_0", 0xFFFF0200},  {"ps_2_x", 0xFFFF0201},  {"ps_2_sw", 0xFFFF02FF},
      {"ps_3_0", 0xFFFF0300},  {"ps_3_sw", 0xFFFF03FF},
  };
  for (const auto& [name, token] : kCases) {
    // Shader model 2 pixel shaders always write oC0 (ps_1_x programs end by writing it).
    const bool writes_colour = std::string(name).rfind("ps_2", 0) == 0;
    std::vector<uint32_t> words = Words(std::string(name) + (writes_colour ? "\nmov oC0, c0\n" : "\n"));
    ASSERT_FALSE(words.empty()) << name;
    EXPECT_EQ(words[0], token) << name;
  }
}

// One program per profile family; together they use every opcode. Assembling the
// disassembly gives the same disassembly back.
const char* const kRoundTrips[] = {
    R"(vs_2_0
dcl_position v0
dcl_normal v1
defb b0, true
defi i0, 2, 0, 1, 0
def c10, 1, 0.5, -2, 0
nop
mov r0, v0
add r1, r0, c0
sub r1, r1, -c1
mad r2, r1, c2.x, c3.yzwx
mul r2, r2, c4
rcp r3.x, r2.x
rsq r3.y, r2.y
dp3 r4.x, v1, c5
dp4 r4.y, v0, c6
min r5, r4, c7
max r5, r5, c8
slt r6, r5, c9
sge r6, r5, c9
exp r7.x, c10.x
log r7.y, c10.y
lit r8, r7
dst r8, r7, r6
lrp r9, c10.y, r8, r7
frc r9, r9
m4x4 oPos, v0, c0
m4x3 r10.xyz, v0, c4
m3x4 r11, v1, c8
m3x3 r10.xyz, v1, c12
m3x2 r10.xy, v1, c16
pow r0.x, r1.x, c10.y
crs r0.xyz, r1, r2
sgn r0, r1, r2, r3
abs r0, -r1
nrm r0.xyz, r1
sincos r0.xy, r1.x, c0, c1
mova a0.x, r0.x
mov oD0, c[a0.x + 3]
mov oT0.xy, v1
if b0
  rep i0
    add r0, r0, c0
  endrep
else
  loop aL, i0
    add r0, r0, c[aL]
  endloop
endif
call l0
callnz l1, b0
ret
label l0
ret
label l1
mov oFog, c0.x
ret
)",
    R"(ps_3_0
dcl_texcoord0 v0.xy
dcl vPos.xy
dcl vFace
dcl_2d s0
dcl_volume s1
defi i0, 3, 0, 1, 0
setp_lt p0, v0.x, c0.x
(p0.x) texld r0, v0, s0
(!p0.y) texldp r1, v0, s0
texldb r2, v0, s0
texldl r3, v0, s1
texldd r4, v0, s0, c1, c2
texkill r0
cmp r5, r0, r1, r2
add r5, r5, -c6_abs
dp2add r6, r0, r1, c3.x
dsx r7, v0
dsy r8, v0
if_gt r0.x, c0.x
  add r0, r0, vPos.xyxy
endif
if p0.x
  mov r0, c4
endif
if !p0.z
  mov r0, c5
endif
rep i0
  break_eq r0.x, c0.x
  breakp !p0.w
  break
endrep
mov_sat oC0, r0
mov oDepth, r6.x
)",
};

TEST(Assemble, DisassemblyRoundTripsForEveryOpcode) {
  std::set<Opcode> seen;
  for (const char* source : kRoundTrips) {
    std::vector<uint32_t> words = Words(source);
    std::string text = Disasm(words);
    std::vector<uint32_t> again = Words(text);
    EXPECT_EQ(Disasm(again), text);
    Program p;
    std::string error;
    ASSERT_TRUE(Program::Decode(words.data(), words.size(), &p, &error));
    for (const Instruction& in : p.code()) seen.insert(in.op);
    for (size_t i = 1; i + 1 < words.size(); ++i)  // declarations and literals
      if (!(words[i] & 0x80000000u)) seen.insert(TokenOpcode(words[i]));
  }
  for (const OpInfo& info : kOpTable)
    EXPECT_TRUE(seen.count(info.op)) << "no round trip uses " << info.name << " (" << int(info.op) << ")";
}

TEST(Assemble, CommentsPreprocessedLinesAndBlankLines) {
  std::vector<uint32_t> plain = Words("vs_2_0\nmov r0, c1\n");
  EXPECT_EQ(Words("; header\n  vs_2_0 // version\n\n/* a\nblock */ mov r0, c1 ; trailing\n"), plain);
  AssembleResult r = Assemble("vs_2_0\n#line 40 \"inc.vsh\"\nmov r0, q1\n", "top.vsh");
  EXPECT_NE(r.messages.find("inc.vsh(40,9): error X2000: unknown register 'q1'"), std::string::npos) << r.messages;
}

struct ErrorCase {
  const char* source;
  const char* message;  // expected in the messages
};

TEST(Assemble, RejectsBadInputWithPositionedMessages) {
  const ErrorCase kCases[] = {
      {"", "memory(1,1): error X2000: shader version expected"},
      {"mov r0, c0", "memory(1,1): error X2000: syntax error : unexpected 'mov', expected a version token"},
      {"ps_4_0\nmov r0, c0", "memory(1,1): error X5000: shader version 'ps_4_0' is not supported"},
      {"vs_2_0\nfoo r0, c0", "memory(2,1): error X2000: unknown instruction 'foo'"},
      {"vs_2_0\nmov r0", "memory(2,1): error X2000: 'mov' takes 2 operands, not 1"},
      {"vs_2_0\nmov r0, c0 c1", "memory(2,12): error X2000: syntax error : unexpected 'c1'"},
      {"vs_2_0\nmov r0.yx, c0", "memory(2,5): error X2000: invalid write mask"},
      {"vs_2_0\nmov r0.xq, c0", "memory(2,8): error X2000: invalid swizzle or write mask 'xq'"},
      {"vs_2_0\nmov r0, c0_bx2", "memory(2,9): error X5000: source modifier _bx2 is not available in vs_2_0"},
      {"vs_2_0\nmov_x2 r0, c0", "memory(2,1): error X5000: instruction modifier _x2 is only available in ps_1_x"},
      {"vs_2_0\nmov r0, c[r0.x]", "memory(2,11): error X2000: relative addressing needs a0 or aL"},
      {"vs_2_0\ntexld r0, v0, s0", "memory(2,1): error X5000: instruction 'texld' is not supported in vs_2_0"},
      {"vs_2_0\nmov r0, !c0", "memory(2,9): error X2000: '!' applies to the predicate register p0 only"},
      {"vs_2_0\nmov r99, c0", "memory(2,1): error X5000: register r99 not available in vs_2_0"},
      {"vs_2_0\nmov r0, c2063", "memory(2,9): error X2000: register index out of range in 'c2063'"},
      {"vs_2_0\nmov r0, c[a0.x + 2000 + 48]", "memory(2,25): error X2000: register offset too large"},
      {"vs_2_0\nif_gt r0.x, c0.x\nendif", "memory(2,1): error X5000: instruction 'if' is not supported in vs_2_0"},
      {"ps_2_0\ntexld r0, t0, s0", "memory(2,1): error X5000: sampler s0 used without dcl"},
      {"vs_2_0\nmov r0, c0 @", "memory(2,12): error X2000: unexpected character '@'"},
      {"vs_2_0\n#define X 1\n", "memory(2,1): error X2000: preprocessor directive '#define' is not handled"},
      {"vs_2_0\ndef c0, 1, 2, 3", "memory(2,1): error X2000: def takes a register and four values"},
      {"vs_2_0\ndefb b0, 1", "memory(2,10): error X2000: defb takes true or false"},
      {"vs_2_0\ndcl_bogus v0", "memory(2,1): error X2000: unknown declaration 'dcl_bogus'"},
      {"vs_2_0\nmov r0, c0 /* open", "memory(2,12): error X2000: unterminated comment"},
      {"ps_3_0\n(-p0) mov r0, c0", "memory(2,2): error X2000: an instruction is predicated on p0 or !p0"},
      // Faults only the whole program shows point at the statement that causes them.
      {"vs_3_0\nmov r0, c0\nbreak\nmov r1, c1", "memory(3,1): error X5000: break outside a loop"},
      {"vs_2_0\ndefb b0, true\nif b0\nmov r0, c0\nelse\nelse\nendif", "memory(6,1): error X5000: else without if"},
      {"vs_2_0\ndefb b0, true\nif b0\nmov r0, c0\n", "memory(5,1): error X5000: unclosed flow control"},
      {"vs_2_0\nmov r0, c0\ncall l3\nret", "memory(3,1): error X5000: call to undefined label l3"},
  };
  for (const ErrorCase& c : kCases) {
    AssembleResult r = Assemble(c.source);
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_TRUE(r.words.empty());
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.source << "\n" << r.messages;
  }
}

TEST(Assemble, ReportsEveryBadLineOnce) {
  AssembleResult r = Assemble("vs_2_0\nfoo r0\nmov r0, c0\nbar\n");
  EXPECT_EQ(r.messages,
            "memory(2,1): error X2000: unknown instruction 'foo'\n"
            "memory(4,1): error X2000: unknown instruction 'bar'");
}

}  // namespace
}  // namespace lumaveil::shader
