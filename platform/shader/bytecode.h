// The shader bytecode: the contract between the HLSL compiler (platform/hlsl) and the
// software device (platform/d3d9), which runs it through the interpreter in interpreter.h.
//
// A program is a sequence of 32-bit little-endian words shaped like Direct3D 9 shader
// tokens, with our own compact register-type and opcode numbering:
//
//   word 0            version token: 0xFFFE0101 vs_1_1, 0xFFFE0200 vs_2_0, 0xFFFE0300 vs_3_0,
//                                    0xFFFF0200 ps_2_0, 0xFFFF0300 ps_3_0; minor 0x01 is the
//                                    extended 2_x (vs_2_a, ps_2_a, ps_2_b), minor 0xFF the
//                                    software versions (vs_2_sw, vs_3_sw, ps_2_sw, ps_3_sw)
//                     (bits 31..16: 0xFFFE vertex / 0xFFFF pixel; bits 15..8 major; 7..0 minor)
//   instructions      one instruction token, then `length` parameter/literal words
//   end token         0x0000FFFF (nothing may follow it)
//
// Instruction token (bit 31 = 0):
//   bits  0..15  opcode (enum Opcode)
//   bits 16..23  control: the comparison (enum Compare) of ifc / breakc / setp
//   bits 24..27  length: number of words that follow (0..15)
//   bit  28      predicated: the last parameter word is the predicate source (p0, swizzle
//                selects the component per written channel; negate modifier = "not p0")
//   bits 29..30  zero
//
// Destination parameter word (bit 31 = 1):
//   bits  0..10  register index
//   bits 11..15  register file (enum RegFile)
//   bits 16..19  write mask (bit 16 = x ... bit 19 = w)
//   bit  20      _sat: clamp every written component to [0, 1]
//   bit  21      _pp: partial precision hint (executed at full precision)
//   bits 22..30  zero
//
// Source parameter word (bit 31 = 1):
//   bits  0..10  register index
//   bits 11..15  register file (enum RegFile)
//   bits 16..23  swizzle: 2 bits per output component, x in bits 16..17 (0=x 1=y 2=z 3=w);
//                0xE4 is the identity .xyzw
//   bits 24..27  modifier (enum SrcMod): none, negate, abs, negate(abs)
//   bit  28      relative: one more word follows, the address source (file Addr = a0 or
//                Loop = aL; its swizzle bits 16..17 pick the component); the register read is
//                index + the rounded (a0, round-to-nearest) or exact (aL) address value
//   bits 29..30  zero
//
// Parameters by opcode (d = destination word, s = source word, optionally relative):
//   arithmetic        d s [s [s]]      (see the operand count table in OpInfo())
//   dcl               usage word, d    usage word: bits 0..4 usage (enum Usage),
//                                      bits 16..19 usage index, bits 27..30 texture type for
//                                      samplers (enum TextureType); bit 31 = 1
//   def               d(c#) f f f f    four raw IEEE floats
//   defi              d(i#) n n n n    four signed integers (loop: count, start, step, -)
//   defb              d(b#) n          0 = false, anything else = true
//   if / callnz       s(b#)            static branch on a bool constant
//   if_pred           s(p0)            (ifp) branch per lane on the predicate component
//   ifc / breakc      s s              dynamic, per lane: compare (control field) src0, src1 .x
//   setp              d(p0) s s        per component compare into the predicate
//   rep               s(i#)            repeat i#.x times (clamped to 0..255)
//   loop              s(aL) s(i#)      aL = i#.y, step i#.z, i#.x iterations (0..255)
//   break             —                leave the innermost rep/loop for the active lanes
//   else / endif / endrep / endloop / ret  —
//   label             s(label l#)      start of subroutine l#; code after the first label
//                                      up to the end token is subroutines only
//   call              s(label l#)      call subroutine (nesting at most 4 deep)
//   texld / texldp / texldb / texldl   d s(coords) s(s#)
//   texldd            d s(coords) s(s#) s(ddx) s(ddy)
//   texkill           s                kill lanes where any of s.xyz < 0 (ps only)
//   dsx / dsy         d s              screen-space derivative over the 2x2 quad (ps only)
//
// Register files and who may use them (v = vertex, p = pixel profiles):
//   Temp   r#   read/write, 12 (x_2_0) or 32 (x_3_0)
//   Input  v#   read, vs: 16 (v0..v15, declared with dcl usage); ps_2_0: v0..v1 (colours);
//               ps_3_0: v0..v9 (declared with dcl usage)
//   Const  c#   read, float4; vs: 256, ps_2_0: 32, ps_3_0: 224
//   ConstInt i# read, int4 (loop counters), 16
//   ConstBool b# read, bool, 16
//   Sampler s#  texture-instruction operand, 16 (ps), 4 (vs_3_0), declared with dcl_2d etc.
//   Texture t#  ps_2_0 texture-coordinate inputs t0..t7 (dcl usage TEXCOORD)
//   Addr   a0   vs only, written by mova (round to nearest), used for relative addressing
//   Loop   aL   loop counter inside loop/endloop
//   Predicate p0  x_3_0, written by setp
//   RastOut oPos (0), oFog (1), oPts (2): vs_2_0 outputs
//   AttrOut oD0..oD1: vs_2_0 colour outputs
//   TexCrdOut oT0..oT7: vs_2_0 texture-coordinate outputs
//   Output o0..o11: vs_3_0 outputs, declared with dcl usage
//   ColorOut oC0..oC3: pixel colour outputs
//   DepthOut oDepth: pixel depth output (.x)
//   MiscType vPos (0) pixel centre coordinates, vFace (1) sign = facing (ps_3_0)
//   Label  l#   subroutine labels (0..63)
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumaveil::shader {

constexpr uint32_t kVersionVS11 = 0xFFFE0101u;
constexpr uint32_t kVersionVS20 = 0xFFFE0200u;
constexpr uint32_t kVersionVS30 = 0xFFFE0300u;
constexpr uint32_t kVersionPS20 = 0xFFFF0200u;
constexpr uint32_t kVersionPS30 = 0xFFFF0300u;
constexpr uint32_t kVersionVS2X = 0xFFFE0201u;
constexpr uint32_t kVersionPS2X = 0xFFFF0201u;
constexpr uint32_t kVersionVS2SW = 0xFFFE02FFu;
constexpr uint32_t kVersionPS2SW = 0xFFFF02FFu;
constexpr uint32_t kVersionVS3SW = 0xFFFE03FFu;
constexpr uint32_t kVersionPS3SW = 0xFFFF03FFu;
constexpr uint32_t kEndToken = 0x0000FFFFu;
// A comment (D3DSIO_COMMENT): bits 30..16 give the number of words of data that follow, such
// as the compiler's "CTAB" constant table. The device skips it.
constexpr uint32_t kCommentOpcode = 0xFFFEu;
constexpr bool IsComment(uint32_t t) { return (t & 0xFFFFu) == kCommentOpcode; }
constexpr uint32_t CommentLength(uint32_t t) { return (t >> 16) & 0x7FFFu; }

constexpr bool IsPixelVersion(uint32_t version) { return (version >> 16) == 0xFFFFu; }
constexpr uint32_t MajorVersion(uint32_t version) { return (version >> 8) & 0xFFu; }
constexpr uint32_t MinorVersion(uint32_t version) { return version & 0xFFu; }
constexpr bool IsKnownVersion(uint32_t v) {
  return v == kVersionVS11 || v == kVersionVS20 || v == kVersionVS30 || v == kVersionPS20 || v == kVersionPS30 ||
         v == kVersionVS2X || v == kVersionPS2X || v == kVersionVS2SW || v == kVersionPS2SW || v == kVersionVS3SW ||
         v == kVersionPS3SW;
}

enum class Opcode : uint16_t {
  Nop = 0,
  Mov = 1,  // d = a
  Add = 2,  // d = a + b
  Sub = 3,  // d = a - b
  Mad = 4,  // d = a * b + c
  Mul = 5,  // d = a * b
  Rcp = 6,  // d = 1 / a.r        (1/0 = +inf)
  Rsq = 7,  // d = 1 / sqrt(|a.r|) (0 -> +inf)
  Dp3 = 8,  // d = a.xyz . b.xyz, replicated
  Dp4 = 9,  // d = a . b, replicated
  Min = 10,
  Max = 11,
  Slt = 12,   // d = (a < b) ? 1 : 0 per component
  Sge = 13,   // d = (a >= b) ? 1 : 0 per component
  Exp = 14,   // d = 2^a.r
  Log = 15,   // d = log2(|a.r|)  (0 -> -inf)
  Lit = 16,   // d = (1, max(a.x,0), a.x>0 && a.y>0 ? a.y^clamp(a.w,-128,128) : 0, 1)
  Dst = 17,   // d = (1, a.y*b.y, a.z, b.w)
  Lrp = 18,   // d = a * (b - c) + c; a exactly 0 gives c and exactly 1 gives b (a select)
  Frc = 19,   // d = a - floor(a)
  M4x4 = 20,  // d.xyzw = dp4(a, b+0..3)   (b a float register, consecutive registers)
  M4x3 = 21,  // d.xyz  = dp4(a, b+0..2)
  M3x4 = 22,  // d.xyzw = dp3(a, b+0..3)
  M3x3 = 23,  // d.xyz  = dp3(a, b+0..2)
  M3x2 = 24,  // d.xy   = dp3(a, b+0..1)
  Call = 25,
  CallNz = 26,
  Loop = 27,
  Ret = 28,
  EndLoop = 29,
  Label = 30,
  Dcl = 31,
  Pow = 32,  // d = |a.r| ^ b.r
  Crs = 33,  // d.xyz = cross(a.xyz, b.xyz)
  Sgn = 34,  // d = sign(a) in {-1, 0, 1}
  Abs = 35,
  Nrm = 36,     // d = a * rsq(a.xyz . a.xyz)
  SinCos = 37,  // d.x = cos(a.r), d.y = sin(a.r) (only the written components)
  Rep = 38,
  EndRep = 39,
  If = 40,
  Ifc = 41,
  Else = 42,
  EndIf = 43,
  Break = 44,
  BreakC = 45,
  Mova = 46,  // a0 = round_to_nearest(a)
  Defb = 47,
  Defi = 48,
  Texkill = 65,
  Texld = 66,   // d = sample(s#, coords)            (ps: lod from quad derivatives)
  Texldp = 67,  // d = sample(s#, coords / coords.w)
  Texldb = 68,  // d = sample(s#, coords) with lod bias coords.w
  Texldl = 69,  // d = sample(s#, coords) at lod coords.w (vs_3_0 / ps_3_0)
  Texldd = 70,  // d = sample(s#, coords) with explicit gradients (ps_3_0)
  Def = 81,
  Cmp = 88,     // d = (a >= 0) ? b : c per component
  Dp2Add = 90,  // d = a.x*b.x + a.y*b.y + c.r, replicated
  Dsx = 91,     // d = ddx(a)
  Dsy = 92,     // d = ddy(a)
  Setp = 94,    // p0 = compare(a, b) per component
  IfPred = 95,
  BreakP = 96,  // break for lanes where the predicate component is set
  End = 0xFFFF,
};

// Comparison in the control field of ifc / breakc / setp: true when a OP b.
enum class Compare : uint8_t { Gt = 1, Eq = 2, Ge = 3, Lt = 4, Ne = 5, Le = 6 };

enum class RegFile : uint8_t {
  Temp = 0,
  Input = 1,
  Const = 2,
  ConstInt = 3,
  ConstBool = 4,
  Sampler = 5,
  Texture = 6,
  Addr = 7,
  Loop = 8,
  Predicate = 9,
  RastOut = 10,
  AttrOut = 11,
  TexCrdOut = 12,
  Output = 13,
  ColorOut = 14,
  DepthOut = 15,
  MiscType = 16,
  Label = 17,
  Count = 18,
};

// Index of the RastOut / MiscType registers.
constexpr uint32_t kRastPosition = 0;   // oPos
constexpr uint32_t kRastFog = 1;        // oFog
constexpr uint32_t kRastPointSize = 2;  // oPts
constexpr uint32_t kMiscPosition = 0;   // vPos
constexpr uint32_t kMiscFace = 1;       // vFace

enum class SrcMod : uint8_t { None = 0, Negate = 1, Abs = 2, NegateAbs = 3 };

// Declaration usage, numbered as D3DDECLUSAGE.
enum class Usage : uint8_t {
  Position = 0,
  BlendWeight = 1,
  BlendIndices = 2,
  Normal = 3,
  PointSize = 4,
  TexCoord = 5,
  Tangent = 6,
  Binormal = 7,
  TessFactor = 8,
  PositionT = 9,
  Color = 10,
  Fog = 11,
  Depth = 12,
  Sample = 13,
};

// Sampler texture type in a sampler dcl.
enum class TextureType : uint8_t { Unknown = 0, Tex1D = 1, Tex2D = 2, Cube = 3, Volume = 4 };

constexpr uint32_t kSwizzleIdentity = 0xE4;  // .xyzw

// >>token packing helpers (used by the compiler to emit and the decoder to read)
constexpr uint32_t InstructionToken(Opcode op, uint32_t length, uint32_t control = 0, bool predicated = false) {
  return uint32_t(op) | ((control & 0xFFu) << 16) | ((length & 0xFu) << 24) | (predicated ? 1u << 28 : 0u);
}
constexpr uint32_t DestToken(RegFile file, uint32_t index, uint32_t write_mask, bool saturate = false,
                             bool partial = false) {
  return 0x80000000u | (index & 0x7FFu) | ((uint32_t(file) & 0x1Fu) << 11) | ((write_mask & 0xFu) << 16) |
         (saturate ? 1u << 20 : 0u) | (partial ? 1u << 21 : 0u);
}
constexpr uint32_t SourceToken(RegFile file, uint32_t index, uint32_t swizzle = kSwizzleIdentity,
                               SrcMod mod = SrcMod::None, bool relative = false) {
  return 0x80000000u | (index & 0x7FFu) | ((uint32_t(file) & 0x1Fu) << 11) | ((swizzle & 0xFFu) << 16) |
         ((uint32_t(mod) & 0xFu) << 24) | (relative ? 1u << 28 : 0u);
}
constexpr uint32_t UsageToken(Usage usage, uint32_t usage_index, TextureType texture = TextureType::Unknown) {
  return 0x80000000u | uint32_t(usage) | ((usage_index & 0xFu) << 16) | ((uint32_t(texture) & 0xFu) << 27);
}

constexpr Opcode TokenOpcode(uint32_t t) { return Opcode(t & 0xFFFFu); }
constexpr uint32_t TokenControl(uint32_t t) { return (t >> 16) & 0xFFu; }
constexpr uint32_t TokenLength(uint32_t t) { return (t >> 24) & 0xFu; }
constexpr bool TokenPredicated(uint32_t t) { return (t >> 28) & 1u; }
constexpr uint32_t ParamIndex(uint32_t t) { return t & 0x7FFu; }
constexpr uint32_t ParamFile(uint32_t t) { return (t >> 11) & 0x1Fu; }
constexpr uint32_t ParamWriteMask(uint32_t t) { return (t >> 16) & 0xFu; }
constexpr bool ParamSaturate(uint32_t t) { return (t >> 20) & 1u; }
constexpr uint32_t ParamSwizzle(uint32_t t) { return (t >> 16) & 0xFFu; }
constexpr uint32_t ParamModifier(uint32_t t) { return (t >> 24) & 0xFu; }
constexpr bool ParamRelative(uint32_t t) { return (t >> 28) & 1u; }

// Swizzle from four component selectors (0..3).
constexpr uint32_t MakeSwizzle(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  return (x & 3u) | ((y & 3u) << 2) | ((z & 3u) << 4) | ((w & 3u) << 6);
}
constexpr uint32_t SwizzleComponent(uint32_t swizzle, uint32_t i) { return (swizzle >> (2 * i)) & 3u; }

// Words of a bytecode stream up to and including its end token, found by walking the
// instruction and comment lengths; 0 when no end token appears within `max_words` or an
// instruction or comment claims words past the first end token. The caller's memory is known
// to reach only as far as the first end token, so the claimed words are read one by one and
// an end token among them makes the stream malformed.
inline size_t StreamLength(const uint32_t* words, size_t max_words) {
  size_t i = 1;  // after the version token
  while (i < max_words) {
    uint32_t token = words[i];
    if (token == kEndToken) return i + 1;
    if (token & 0x80000000u) return 0;  // a parameter where an instruction belongs
    const size_t end = i + 1 + (IsComment(token) ? CommentLength(token) : TokenLength(token));
    for (++i; i < end; ++i)
      if (i >= max_words || words[i] == kEndToken) return 0;
  }
  return 0;
}

}  // namespace lumaveil::shader
