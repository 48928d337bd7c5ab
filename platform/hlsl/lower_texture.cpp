// Texture intrinsics: tex1D/2D/3D/CUBE and their bias, grad, lod and proj forms become
// texld/texldb/texldd/texldl/texldp on a sampler register, checked against the profile;
// the depth of reads that feed each other's coordinates (ps_2_0 allows 4 levels).
#include <algorithm>
#include <vector>

#include "lower_internal.h"
#include "opinfo.h"

namespace lumaveil::hlsl {

Value Lowerer::Texture(Expr* e, int id, std::vector<Value>& args) {
  int group = (id - int(Intrinsic::Tex1D)) / 5;
  int variant = (id - int(Intrinsic::Tex1D)) % 5;  // plain, bias, grad, lod, proj
  Value zero = Splat(Scalar(0), 4);
  if (constant_mode_) {
    failed_ = true;
    return zero;
  }
  const Value& s = args[0];
  if (!s.sampler) {
    Fail(DiagId::Unsupported, e->loc,
         "a sampler must be a global, or a local or parameter that names a global sampler");
    return zero;
  }
  if (variant == 0 && args.size() == 4) variant = 2;  // tex2D(s, t, ddx, ddy) samples with gradients
  Opcode op = variant == 0   ? Opcode::Texld
              : variant == 1 ? Opcode::Texldb
              : variant == 2 ? Opcode::Texldd
              : variant == 3 ? Opcode::Texldl
                             : Opcode::Texldp;
  if (!prof_.pixel && op == Opcode::Texld) op = Opcode::Texldl;
  const shader::OpInfo* info = shader::FindOpInfo(op);
  bool allowed = info && shader::OpAllowed(*info, prof_.version) && (op != Opcode::Texldd || prof_.gradients);
  if (!prof_.pixel && variant != 3) allowed = false;
  if (!allowed) {
    std::string what = std::string(1, '\'') + IntrinsicName(Intrinsic(id));
    what += "' is not available in ";
    what += prof_.name;
    if (!prof_.pixel) what += " (vertex shaders sample with tex2Dlod and vs_3_0)";
    Fail(DiagId::FeatureNotInProfile, e->loc, what);
    return zero;
  }
  TextureType tt = group == 0   ? TextureType::Tex1D
                   : group == 1 ? TextureType::Tex2D
                   : group == 2 ? TextureType::Volume
                                : TextureType::Cube;
  uint32_t reg = 0;
  AllocSampler(s.sampler, s.sampler_elem, tt, &reg);
  if (failed_) return zero;
  int need = variant == 1 || variant == 3 || variant == 4 ? 4 : group == 0 ? 1 : group == 1 ? 2 : 3;
  Value c = args[1].n() == 1 ? Splat(args[1], need) : Comps(args[1], 0, need);
  c.s.resize(4, Slot::K(0));
  uint32_t d = NewVreg();
  IrInst in = IrTemp(op, d, 0xF, {Operand(c.s), IrReg(RegFile::Sampler, reg)});
  in.coord_comps = uint8_t(need);
  if (op == Opcode::Texldd) {
    for (int k = 2; k < 4; ++k) {
      Value d = args[size_t(k)];
      d.s.resize(4, Slot::K(0));
      in.src[in.nsrc++] = Operand(d.s);
    }
  }
  Emit(in);
  Value r;
  r.type = Type::Vector(Base::Float, 4);
  for (int i = 0; i < 4; ++i) r.s.push_back(Slot::R(RegFile::Temp, in.dindex, i));
  return r;
}

uint32_t DependentReadDepth(const IrProgram& prog) {
  // Per temporary: how many texture reads its value has passed through (writes of part of a
  // register keep the deepest). Inputs and constants are level 0; a read is one deeper than
  // its coordinates (and gradients), and a read from computed coordinates (a temporary) is a
  // dependent one, level 2 at least, as the assembly reference counts them.
  std::vector<uint32_t> level(prog.vregs, 0);
  uint32_t deepest = 0;
  for (const IrInst& in : prog.code) {
    const bool read = shader::IsTextureOp(in.op);
    uint32_t from = 0;
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      if (read && in.src[k].file == RegFile::Sampler) continue;
      if (in.src[k].file == RegFile::Temp && in.src[k].index < level.size())
        from = std::max(from, level[in.src[k].index]);
    }
    uint32_t result = from + (read ? 1 : 0);
    if (read && in.nsrc > 0 && in.src[0].file == RegFile::Temp) result = std::max(result, 2u);
    deepest = std::max(deepest, result);
    if (in.has_dst && in.dfile == RegFile::Temp && in.dindex < level.size())
      level[in.dindex] = std::max(level[in.dindex], result);
  }
  return deepest;
}

}  // namespace lumaveil::hlsl
