// The shader interpreter: decodes bytecode (bytecode.h) once into a Program, then runs it on
// batches of kLanes vertices or pixels in structure-of-arrays form.
//
// Use:
//   Program program;
//   std::string error;
//   if (!Program::Decode(words, word_count, &program, &error)) ... reject (error says why)
//   Executor exec;                                   // one per thread; reusable
//   exec.Bind(&program, constants, sampler);         // once per draw
//   for each batch: fill inputs[slot] for program.inputs(), then
//     uint32_t alive = exec.Run(inputs, outputs, lane_mask);
//   read outputs[slot] for program.outputs().
//
// Lanes: a batch has kLanes lanes; register component c of lane l is LaneVec::v[c][l].
// Pixel batches are made of 2x2 quads: lanes 4q+0, 4q+1, 4q+2, 4q+3 are the pixels
// (x, y), (x+1, y), (x, y+1), (x+1, y+1) of quad q. Derivatives (dsx/dsy, implicit texture
// lod) are differences inside a quad: ddx = right - left of the same row, ddy = bottom - top
// of the same column. Every lane of a quad is computed even when it is not covered (helper
// pixels), so `lane_mask` passed to Run only decides which lanes come back alive.
//
// Nothing here allocates during Run; Decode and Bind may.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bytecode.h"

namespace lumaveil::shader {

struct ShaderCaps;

constexpr int kLanes = 16;
constexpr uint32_t kAllLanes = (1u << kLanes) - 1;

// One four-component register for a whole batch: v[component][lane].
struct alignas(64) LaneVec {
  float v[4][kLanes];
};

// An input or output of a program, matched by usage/index (vertex inputs, vs_3_0 outputs,
// ps_3_0 inputs) or by the fixed meaning of the register file (vs_2_0 oPos/oD#/oT#, ps_2_0
// v#/t#, oC#, oDepth, vPos, vFace), which Decode turns into the same usage/index form:
//   oPos -> Position 0, oFog -> Fog 0, oPts -> PointSize 0, oD# -> Color #, oT# -> TexCoord #,
//   ps_2_0 v# -> Color #, t# -> TexCoord #, oC# -> Color #, oDepth -> Depth 0,
//   vPos -> Position 0 (file MiscType), vFace -> Face (file MiscType, index kMiscFace).
struct IoSlot {
  RegFile file;          // register file in the program (Input, Texture, MiscType, Output, ...)
  uint32_t reg;          // register index in that file
  Usage usage;           // semantic
  uint32_t usage_index;  // semantic index
  uint32_t mask;         // components declared / written (bit 0 = x)
};

struct SamplerSlot {
  uint32_t reg;      // s# register
  TextureType type;  // from the dcl (Unknown when not declared)
};

// A decoded operand.
struct Operand {
  RegFile file = RegFile::Temp;
  uint16_t index = 0;
  uint8_t swizzle[4] = {0, 1, 2, 3};
  SrcMod mod = SrcMod::None;
  bool relative = false;
  RegFile rel_file = RegFile::Addr;  // Addr (a0) or Loop (aL)
  uint8_t rel_component = 0;
  uint8_t need = 0xF;  // components (after swizzle) the instruction reads
};

struct DestOperand {
  RegFile file = RegFile::Temp;
  uint16_t index = 0;
  uint8_t mask = 0xF;  // bit 0 = x
  bool saturate = false;
};

// A decoded instruction; flow-control instructions carry their matching target.
struct Instruction {
  Opcode op = Opcode::Nop;
  Compare compare = Compare::Gt;  // ifc / breakc / setp
  uint8_t num_src = 0;
  bool has_dest = false;
  bool predicated = false;
  DestOperand dst;
  Operand src[4];
  Operand pred;         // predicate source when predicated
  int32_t target = -1;  // if/ifc/ifp: else or endif; else: endif; rep/loop: endrep/
                        // endloop; endrep/endloop: its rep/loop; call: label's body
};

// Bound constants for one draw. Registers beyond the counts read as zero; `def`, `defi`
// and `defb` literals of the program override the matching registers.
struct ConstantSet {
  const float* f = nullptr;    // float4 registers, 4 floats each
  uint32_t f_count = 0;        // registers
  const int32_t* i = nullptr;  // int4 registers, 4 ints each
  uint32_t i_count = 0;
  const uint32_t* b = nullptr;  // bool registers, one word each (nonzero = true)
  uint32_t b_count = 0;
};

// What a texture instruction asks of the device. Coordinates are already divided by w for
// texldp. Only lanes in lane_mask need results; others may be left untouched.
struct SampleRequest {
  uint32_t sampler = 0;  // s# register
  TextureType type = TextureType::Unknown;
  Opcode op = Opcode::Texld;  // Texld, Texldp, Texldb, Texldl or Texldd
  uint32_t lane_mask = 0;
  const float* coord[4] = {};  // per lane u, v, w, q
  const float* ddx[4] = {};    // per lane derivative of coord along x (pixel shaders and texldd)
  const float* ddy[4] = {};    // per lane derivative along y; null in vertex shaders
  const float* lod = nullptr;  // texldl: lod; texldb: lod bias; null otherwise
  float* out[4] = {};          // per lane r, g, b, a to fill
};

// Implemented by the device: filters a texture bound to a sampler register.
class TextureSampler {
 public:
  virtual ~TextureSampler() = default;
  virtual void Sample(const SampleRequest& request) = 0;
};

// What a program compiled to native code (platform/shader/jit) reads besides its inputs: the
// constants as Bind leaves them (the program's literals applied) and the sampler.
struct BoundState {
  const float (*c)[4] = nullptr;    // 256 float4 registers
  const int32_t (*i)[4] = nullptr;  // 16 int4 registers
  const bool* b = nullptr;          // 16 bool registers
  TextureSampler* sampler = nullptr;
};

// A compiled program: runs one batch exactly as Executor::Run runs the program it came from.
using CompiledBatch = uint32_t (*)(const BoundState* bound, const LaneVec* inputs, LaneVec* outputs,
                                   uint32_t lane_mask);

// Where a program's compiled function appears once it is ready: null until then, and for good
// when the program is not compiled. Owned by the compiler; lives as long as the process.
struct CompiledSlot {
  std::atomic<CompiledBatch> run{nullptr};
};

// A validated program. Decode rejects anything malformed or invalid for its version
// (validity.h): unknown opcodes, wrong parameter counts, registers out of the version's range,
// modifiers, swizzles and write masks the version does not allow, too many instruction slots,
// unbalanced or too deeply nested flow control (28 levels in one body, at most 4 of them
// loops), undefined or recursive subroutines or calls nested more than 4 deep, a missing end
// token.
class Program {
 public:
  static bool Decode(const uint32_t* words, size_t word_count, Program* out, std::string* error);
  // The same, validating a 2_x program by the given caps (validity.h) instead of the device's.
  static bool Decode(const uint32_t* words, size_t word_count, Program* out, std::string* error,
                     const ShaderCaps& caps);

  uint32_t version() const { return version_; }
  bool is_pixel() const { return IsPixelVersion(version_); }
  const std::vector<IoSlot>& inputs() const { return inputs_; }
  const std::vector<IoSlot>& outputs() const { return outputs_; }
  const std::vector<SamplerSlot>& samplers() const { return samplers_; }
  bool uses_texkill() const { return uses_texkill_; }
  // Highest register count used in each file (for the disassembly's register summary).
  uint32_t registers_used(RegFile file) const { return used_[uint32_t(file)]; }

  // Internal to the interpreter and the disassembler.
  struct FloatDef {
    uint32_t reg;
    float value[4];
  };
  struct IntDef {
    uint32_t reg;
    int32_t value[4];
  };
  struct BoolDef {
    uint32_t reg;
    bool value;
  };
  const std::vector<Instruction>& code() const { return code_; }
  const std::vector<FloatDef>& float_defs() const { return float_defs_; }
  const std::vector<IntDef>& int_defs() const { return int_defs_; }
  const std::vector<BoolDef>& bool_defs() const { return bool_defs_; }
  int32_t main_end() const { return main_end_; }                  // index one past the main program
  const std::vector<int32_t>& labels() const { return labels_; }  // label# -> instruction or -1

 private:
  uint32_t version_ = 0;
  std::vector<Instruction> code_;
  std::vector<IoSlot> inputs_, outputs_;
  std::vector<SamplerSlot> samplers_;
  std::vector<FloatDef> float_defs_;
  std::vector<IntDef> int_defs_;
  std::vector<BoolDef> bool_defs_;
  std::vector<int32_t> labels_;
  int32_t main_end_ = 0;
  bool uses_texkill_ = false;
  uint32_t used_[uint32_t(RegFile::Count)] = {};
  friend class Decoder;
};

// Runs a program on batches. Holds the register files for one batch.
class Executor {
 public:
  Executor();
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // Binds the program, its constants (copied, with the program's literals applied) and the
  // sampler callback (may be null when the program samples nothing) for the following Runs.
  // With `compiled`, Run calls the compiled function as soon as the slot holds one and
  // interprets until then.
  void Bind(const Program* program, const ConstantSet& constants, TextureSampler* sampler,
            const CompiledSlot* compiled = nullptr);

  // Runs the bound program on one batch. inputs[k] feeds program.inputs()[k]; outputs[k]
  // receives program.outputs()[k] (components never written are 0, w is 1). Colour outputs
  // of vs_2_0 (oD#) are saturated to [0, 1]. Returns lane_mask without the lanes killed by
  // texkill.
  uint32_t Run(const LaneVec* inputs, LaneVec* outputs, uint32_t lane_mask);

  struct State;  // register files of one batch (defined in execute.cpp)

 private:
  State* state_;
};

// Readable assembly of a program, one instruction per line, with a header comment listing
// the registers used per file.
std::string Disassemble(const Program& program);

// Assembly name of a version token ("vs_2_0", ...); "unknown" otherwise.
const char* ProfileName(uint32_t version);

}  // namespace lumaveil::shader
