// One table describing every opcode: assembly name, operands, which profiles accept it and
// the instruction slots it costs. Shared by the decoder, the disassembler and the compiler's
// limit checks.
#pragma once

#include <cstdint>

#include "bytecode.h"

namespace lumaveil::shader {

// Instruction families by version: 1_1 (vertex), 2_0, the extended and software 2_x, and 3_0
// (3_sw with it).
enum ProfileBits : uint8_t {
  kVS2 = 1,
  kVS3 = 2,
  kPS2 = 4,
  kPS3 = 8,
  kVS2X = 16,
  kPS2X = 32,
  kVS = kVS2 | kVS2X | kVS3,
  kPS = kPS2 | kPS2X | kPS3,
  kAll = kVS | kPS,
  kSM3 = kVS3 | kPS3,
  kX = kVS2X | kPS2X,  // what 2_x adds to 2_0: dynamic flow control, predication
  kVS1 = 64,           // vs_1_1
  kV1 = kAll | kVS1,   // every version
  kVSAll = kVS | kVS1,
};

struct OpInfo {
  Opcode op;
  const char* name;
  bool has_dest;
  uint8_t num_src;   // see SourceCount for the one instruction whose count depends on the version
  bool compare;      // control field holds a Compare
  uint8_t profiles;  // ProfileBits
  uint8_t slots;     // instruction slots counted against the profile limit
  bool texture;      // counts as a texture instruction (ps_2_0 has 32 of those)
};

inline constexpr OpInfo kOpTable[] = {
    {Opcode::Nop, "nop", false, 0, false, kV1, 1, false},
    {Opcode::Mov, "mov", true, 1, false, kV1, 1, false},
    {Opcode::Add, "add", true, 2, false, kV1, 1, false},
    {Opcode::Sub, "sub", true, 2, false, kV1, 1, false},
    {Opcode::Mad, "mad", true, 3, false, kV1, 1, false},
    {Opcode::Mul, "mul", true, 2, false, kV1, 1, false},
    {Opcode::Rcp, "rcp", true, 1, false, kV1, 1, false},
    {Opcode::Rsq, "rsq", true, 1, false, kV1, 1, false},
    {Opcode::Dp3, "dp3", true, 2, false, kV1, 1, false},
    {Opcode::Dp4, "dp4", true, 2, false, kV1, 1, false},
    {Opcode::Min, "min", true, 2, false, kV1, 1, false},
    {Opcode::Max, "max", true, 2, false, kV1, 1, false},
    {Opcode::Slt, "slt", true, 2, false, kVSAll, 1, false},
    {Opcode::Sge, "sge", true, 2, false, kVSAll, 1, false},
    {Opcode::Exp, "exp", true, 1, false, kV1, 1, false},
    {Opcode::Log, "log", true, 1, false, kV1, 1, false},
    {Opcode::Lit, "lit", true, 1, false, kVSAll, 3, false},
    {Opcode::Dst, "dst", true, 2, false, kVSAll, 1, false},
    {Opcode::Lrp, "lrp", true, 3, false, kAll, 2, false},
    {Opcode::Frc, "frc", true, 1, false, kV1, 1, false},
    {Opcode::M4x4, "m4x4", true, 2, false, kV1, 4, false},
    {Opcode::M4x3, "m4x3", true, 2, false, kV1, 3, false},
    {Opcode::M3x4, "m3x4", true, 2, false, kV1, 4, false},
    {Opcode::M3x3, "m3x3", true, 2, false, kV1, 3, false},
    {Opcode::M3x2, "m3x2", true, 2, false, kV1, 2, false},
    {Opcode::Call, "call", false, 1, false, kVS | kSM3 | kPS2X, 2, false},
    {Opcode::CallNz, "callnz", false, 2, false, kVS | kSM3 | kPS2X, 3, false},
    {Opcode::Loop, "loop", false, 2, false, kVS | kSM3, 3, false},
    {Opcode::Ret, "ret", false, 0, false, kVS | kSM3 | kPS2X, 1, false},
    {Opcode::EndLoop, "endloop", false, 0, false, kVS | kSM3, 2, false},
    {Opcode::Label, "label", false, 1, false, kVS | kSM3 | kPS2X, 0, false},
    {Opcode::Dcl, "dcl", false, 0, false, kV1, 0, false},
    {Opcode::Pow, "pow", true, 2, false, kAll, 3, false},
    {Opcode::Crs, "crs", true, 2, false, kAll, 2, false},
    {Opcode::Sgn, "sgn", true, 1, false, kAll, 3, false},
    {Opcode::Abs, "abs", true, 1, false, kAll, 1, false},
    {Opcode::Nrm, "nrm", true, 1, false, kAll, 3, false},
    {Opcode::SinCos, "sincos", true, 1, false, kAll, 8, false},
    {Opcode::Rep, "rep", false, 1, false, kVS | kSM3 | kPS2X, 3, false},
    {Opcode::EndRep, "endrep", false, 0, false, kVS | kSM3 | kPS2X, 2, false},
    {Opcode::If, "if", false, 1, false, kVS | kSM3 | kPS2X, 3, false},
    {Opcode::Ifc, "if", false, 2, true, kSM3 | kX, 3, false},
    {Opcode::Else, "else", false, 0, false, kVS | kSM3 | kPS2X, 1, false},
    {Opcode::EndIf, "endif", false, 0, false, kVS | kSM3 | kPS2X, 1, false},
    {Opcode::Break, "break", false, 0, false, kSM3 | kX, 1, false},
    {Opcode::BreakC, "break", false, 2, true, kSM3 | kX, 3, false},
    {Opcode::Mova, "mova", true, 1, false, kVS, 1, false},
    {Opcode::Defb, "defb", false, 0, false, kAll, 0, false},
    {Opcode::Defi, "defi", false, 0, false, kAll, 0, false},
    {Opcode::Texkill, "texkill", false, 1, false, kPS, 1, true},
    {Opcode::Texld, "texld", true, 2, false, kPS | kVS3, 1, true},
    {Opcode::Texldp, "texldp", true, 2, false, kPS, 1, true},
    {Opcode::Texldb, "texldb", true, 2, false, kPS, 1, true},
    {Opcode::Texldl, "texldl", true, 2, false, kSM3, 2, true},
    {Opcode::Texldd, "texldd", true, 4, false, kPS3 | kPS2X, 3, true},
    {Opcode::Def, "def", false, 0, false, kV1, 0, false},
    {Opcode::Cmp, "cmp", true, 3, false, kPS, 1, false},
    {Opcode::Dp2Add, "dp2add", true, 3, false, kPS, 2, false},
    {Opcode::Dsx, "dsx", true, 1, false, kPS3 | kPS2X, 2, false},
    {Opcode::Dsy, "dsy", true, 1, false, kPS3 | kPS2X, 2, false},
    {Opcode::Setp, "setp", true, 2, true, kSM3 | kX, 1, false},
    {Opcode::IfPred, "if", false, 1, false, kSM3 | kX, 3, false},
    {Opcode::BreakP, "breakp", false, 1, false, kSM3 | kX, 3, false},
};

inline const OpInfo* FindOpInfo(Opcode op) {
  for (const OpInfo& i : kOpTable)
    if (i.op == op) return &i;
  return nullptr;
}

inline uint8_t ProfileBit(uint32_t version) {
  bool pixel = IsPixelVersion(version);
  if (MajorVersion(version) == 1) return pixel ? 0 : kVS1;
  if (MajorVersion(version) == 3) return pixel ? kPS3 : kVS3;
  if (MinorVersion(version) != 0) return pixel ? kPS2X : kVS2X;
  return pixel ? kPS2 : kVS2;
}

inline bool OpAllowed(const OpInfo& info, uint32_t version) { return (info.profiles & ProfileBit(version)) != 0; }

// Instruction slots an instruction costs in a version: vs_1_1 builds exp and log from 10
// slots each, frc from 3, and has lit in one.
inline uint32_t SlotCost(const OpInfo& info, uint32_t version) {
  if (MajorVersion(version) == 1) {
    if (info.op == Opcode::Exp || info.op == Opcode::Log) return 10;
    if (info.op == Opcode::Frc) return 3;
    if (info.op == Opcode::Lit) return 1;
  }
  return info.slots;
}

// Source operands of an instruction in a version. Shader model 2's sincos takes two more,
// the constants D3DSINCOSCONST1 and D3DSINCOSCONST2 in c# registers; 3_0's takes one.
inline uint8_t SourceCount(const OpInfo& info, uint32_t version) {
  if (info.op == Opcode::SinCos && MajorVersion(version) == 2) return 3;
  return info.num_src;
}

// The components (positions after the swizzle) that source operand k of an instruction
// writing dst_mask reads.
inline uint8_t ComponentsRead(Opcode op, uint8_t dst_mask, uint32_t k) {
  switch (op) {
    case Opcode::Mov:
    case Opcode::Add:
    case Opcode::Sub:
    case Opcode::Mad:
    case Opcode::Mul:
    case Opcode::Min:
    case Opcode::Max:
    case Opcode::Slt:
    case Opcode::Sge:
    case Opcode::Frc:
    case Opcode::Abs:
    case Opcode::Sgn:
    case Opcode::Cmp:
    case Opcode::Lrp:
    case Opcode::Mova:
    case Opcode::Setp:
      return dst_mask;
    case Opcode::SinCos:
      return k == 0 ? 0x1 : 0xF;  // shader model 2's constants are read whole
    case Opcode::Rcp:
    case Opcode::Rsq:
    case Opcode::Exp:
    case Opcode::Log:
    case Opcode::Pow:
    case Opcode::Ifc:
    case Opcode::BreakC:
      return 0x1;
    case Opcode::Dp3:
    case Opcode::Crs:
    case Opcode::Texkill:
      return 0x7;
    case Opcode::Nrm:
      return uint8_t(0x7 | dst_mask);
    case Opcode::Dp2Add:
      return k < 2 ? 0x3 : 0x1;
    case Opcode::Lit:
      return 0xB;
    default:
      return 0xF;
  }
}

// D3DSINCOSCONST1 and D3DSINCOSCONST2, the constants of shader model 2's sincos.
inline constexpr float kSinCosConst1[4] = {-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f, 0.00026041668f};
inline constexpr float kSinCosConst2[4] = {-0.020833334f, -0.12500000f, 1.0f, 0.50000000f};

// m4x4 ... m3x2: rows written (the other components are 0) and the components each row's dot
// product takes.
struct MatrixShape {
  int rows, dims;
};
inline MatrixShape MatrixShapeOf(Opcode op) {
  return {(op == Opcode::M4x4 || op == Opcode::M3x4) ? 4 : (op == Opcode::M3x2 ? 2 : 3),
          (op == Opcode::M4x4 || op == Opcode::M4x3) ? 4 : 3};
}

inline bool IsTextureOp(Opcode op) {
  return op == Opcode::Texld || op == Opcode::Texldp || op == Opcode::Texldb || op == Opcode::Texldl ||
         op == Opcode::Texldd;
}

inline const char* RegFileName(RegFile f) {
  switch (f) {
    case RegFile::Temp:
      return "r";
    case RegFile::Input:
      return "v";
    case RegFile::Const:
      return "c";
    case RegFile::ConstInt:
      return "i";
    case RegFile::ConstBool:
      return "b";
    case RegFile::Sampler:
      return "s";
    case RegFile::Texture:
      return "t";
    case RegFile::Addr:
      return "a";
    case RegFile::Loop:
      return "aL";
    case RegFile::Predicate:
      return "p";
    case RegFile::RastOut:
      return "oRast";
    case RegFile::AttrOut:
      return "oD";
    case RegFile::TexCrdOut:
      return "oT";
    case RegFile::Output:
      return "o";
    case RegFile::ColorOut:
      return "oC";
    case RegFile::DepthOut:
      return "oDepth";
    case RegFile::MiscType:
      return "vMisc";
    case RegFile::Label:
      return "l";
    default:
      return "?";
  }
}

}  // namespace lumaveil::shader
