// Entry points: binding inputs to v#/t# registers and outputs to o#/oPos/oD#/oT#/oC# by
// semantic for each profile, sampler registers, and the finished Shader (back end, limits,
// constant table, self-check of the bytecode).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "interpreter.h"
#include "lower.h"
#include "lower_internal.h"
#include "opt.h"
#include "regalloc.h"
#include "swizzle.h"
#include "texture_operands.h"
#include "vs11.h"

namespace lumaveil::hlsl {

namespace {

// Splits "TEXCOORD3" into ("TEXCOORD", 3); upper-cases; maps SV_ names to their SM3 meaning.
void SplitSemantic(const std::string& sem, std::string* name, uint32_t* index) {
  std::string s;
  for (char c : sem) s.push_back(char(std::toupper(static_cast<unsigned char>(c))));
  size_t end = s.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
  *name = s.substr(0, end);
  *index = end < s.size() ? uint32_t(std::min<unsigned long>(std::strtoul(s.c_str() + end, nullptr, 10), 1000)) : 0;
  if (*name == "SV_POSITION")
    *name = "POSITION";
  else if (*name == "SV_TARGET")
    *name = "COLOR";
  else if (*name == "SV_DEPTH")
    *name = "DEPTH";
}

// Whether `sem` is SV_Position (any letter case, with or without index 0).
bool IsSystemPosition(const std::string& sem) {
  std::string s;
  for (char c : sem) s.push_back(char(std::toupper(static_cast<unsigned char>(c))));
  return s == "SV_POSITION" || s == "SV_POSITION0";
}

bool UsageOf(const std::string& name, Usage* u) {
  static const std::pair<const char*, Usage> kUsages[] = {{"POSITION", Usage::Position},
                                                          {"BLENDWEIGHT", Usage::BlendWeight},
                                                          {"BLENDINDICES", Usage::BlendIndices},
                                                          {"NORMAL", Usage::Normal},
                                                          {"PSIZE", Usage::PointSize},
                                                          {"TEXCOORD", Usage::TexCoord},
                                                          {"TANGENT", Usage::Tangent},
                                                          {"BINORMAL", Usage::Binormal},
                                                          {"TESSFACTOR", Usage::TessFactor},
                                                          {"POSITIONT", Usage::PositionT},
                                                          {"COLOR", Usage::Color},
                                                          {"FOG", Usage::Fog},
                                                          {"DEPTH", Usage::Depth},
                                                          {"SAMPLE", Usage::Sample}};
  for (auto& [n, usage] : kUsages)
    if (name == n) {
      *u = usage;
      return true;
    }
  return false;
}

}  // namespace

// >>entry point

void Lowerer::AllocSampler(const VarDecl* v, uint32_t elem, TextureType type, uint32_t* reg) {
  for (auto& s : samplers_)
    if (s.var == v && s.elem == elem) {
      *reg = s.reg;
      return;
    }
  uint32_t r = 0;
  if (!v->register_bind.empty() && (v->register_bind[0] == 's' || v->register_bind[0] == 'S')) {
    r = uint32_t(std::strtoul(v->register_bind.c_str() + 1, nullptr, 10)) + elem;
  } else {
    for (;; ++r) {
      bool used = false;
      for (auto& s : samplers_) used |= s.reg == r;
      if (!used) break;
    }
  }
  if (r >= prof_.samplers) {
    Fail(DiagId::FeatureNotInProfile, v->loc,
         prof_.samplers ? "too many samplers for " + std::string(prof_.name)
                        : "texture sampling is not available in " + std::string(prof_.name));
    *reg = 0;
    return;
  }
  samplers_.push_back({v, elem, r, type});
  prog_.decls.push_back({RegFile::Sampler, r, Usage::Position, 0, 0xF, type});
  *reg = r;
}

bool Lowerer::BindInput(const Type& t, const std::string& semantic, Loc loc, Value* out, const std::string& name) {
  out->type = t;
  if (t.IsStruct()) {
    for (const auto& m : t.st->members) {
      Value mv;
      if (!BindInput(m.type, m.semantic, m.loc, &mv, m.name)) return false;
      for (auto& s : mv.s) out->s.push_back(s);
    }
    return true;
  }
  if (!t.IsNumeric() && !(t.IsArray() && t.Element().IsNumeric())) {
    Fail(DiagId::MissingSemantic, loc, name, "input", prof_.name);
    return false;
  }
  if (semantic.empty()) {
    Fail(DiagId::MissingSemantic, loc, name, "input", prof_.name);
    return false;
  }
  std::string sname;
  uint32_t sindex;
  SplitSemantic(semantic, &sname, &sindex);
  Type et = t.Element();
  int regs = int(et.IsMatrix() ? et.rows : 1) * int(t.array ? t.array : 1);
  int cols = et.cols;
  for (int r = 0; r < regs; ++r) {
    RegFile file = RegFile::Input;
    uint32_t reg = 0;
    Usage usage = Usage::TexCoord;
    uint32_t uindex = sindex + uint32_t(r);
    if (prof_.pixel && !prof_.sm3) {
      if (sname == "COLOR" && uindex < 2) {
        file = RegFile::Input;
        reg = uindex;
        usage = Usage::Color;
      } else if (sname == "TEXCOORD" && uindex < 8) {
        file = RegFile::Texture;
        reg = uindex;
      } else {
        // Shared vertex/pixel structures often carry POSITION: an error only once read.
        poisoned_inputs_.push_back({loc, semantic});
        for (int c = 0; c < cols; ++c)
          out->s.push_back(Slot::R(RegFile::RastOut, uint32_t(poisoned_inputs_.size() - 1), c));
        continue;
      }
    } else if (prof_.pixel) {
      // A pixel input SV_Position is the pixel's position on the target: VPOS here.
      const bool screen_position = sname == "VPOS" || (IsSystemPosition(semantic) && uindex == 0);
      if (screen_position || sname == "VFACE") {
        file = RegFile::MiscType;
        reg = screen_position ? shader::kMiscPosition : shader::kMiscFace;
        usage = screen_position ? Usage::Position : Usage::Sample;
      } else if (!UsageOf(sname, &usage) || (usage == Usage::Position && uindex == 0) || usage == Usage::PositionT) {
        // POSITION0 is the rasterizer's; POSITION1 and up are ordinary interpolated inputs.
        poisoned_inputs_.push_back({loc, semantic});
        for (int c = 0; c < cols; ++c)
          out->s.push_back(Slot::R(RegFile::RastOut, uint32_t(poisoned_inputs_.size() - 1), c));
        continue;
      } else {
        if (next_input_ >= prof_.inputs) {
          Fail(DiagId::FeatureNotInProfile, loc, "too many inputs for " + std::string(prof_.name));
          return false;
        }
        reg = next_input_++;
      }
    } else {
      if (!UsageOf(sname, &usage)) {
        Fail(DiagId::InvalidSemantic, loc, prof_.name, "input", semantic);
        return false;
      }
      if (next_input_ >= prof_.inputs) {
        Fail(DiagId::FeatureNotInProfile, loc, "too many inputs for " + std::string(prof_.name));
        return false;
      }
      reg = next_input_++;
    }
    bool dup = false;
    for (auto& d : prog_.decls)
      if (d.file == file && d.reg == reg) {
        dup = true;
        d.mask |= uint8_t((1u << cols) - 1);
      }
    if (!dup) prog_.decls.push_back({file, reg, usage, uindex, uint8_t((1u << cols) - 1), TextureType::Unknown});
    for (int c = 0; c < cols; ++c) out->s.push_back(Slot::R(file, reg, c));
  }
  return true;
}

bool Lowerer::WriteOutput(const Value& v, const std::string& semantic, Loc loc, const std::string& name) {
  if (semantic.empty()) {
    Fail(DiagId::MissingSemantic, loc, name, "output", prof_.name);
    return false;
  }
  std::string sname;
  uint32_t sindex;
  SplitSemantic(semantic, &sname, &sindex);
  RegFile file;
  uint32_t reg = 0;
  int width = std::min(v.n(), 4);
  auto invalid = [&]() {
    Fail(DiagId::InvalidSemantic, loc, prof_.name, "output", semantic);
    return false;
  };
  if (prof_.pixel) {
    if (sname == "COLOR" && sindex < 4) {
      file = RegFile::ColorOut;
      reg = sindex;
    } else if (sname == "DEPTH" && sindex == 0) {
      file = RegFile::DepthOut;
      width = 1;
    } else
      return invalid();
  } else if (!prof_.sm3) {
    if (sname == "POSITION" && sindex == 0) {
      file = RegFile::RastOut;
      reg = shader::kRastPosition;
    } else if (sname == "FOG" && sindex == 0) {
      file = RegFile::RastOut;
      reg = shader::kRastFog;
      width = 1;
    } else if (sname == "PSIZE" && sindex == 0) {
      file = RegFile::RastOut;
      reg = shader::kRastPointSize;
      width = 1;
    } else if (sname == "COLOR" && sindex < 2) {
      file = RegFile::AttrOut;
      reg = sindex;
    } else if (sname == "TEXCOORD" && sindex < 8) {
      file = RegFile::TexCrdOut;
      reg = sindex;
    } else
      return invalid();
  } else {
    Usage usage;
    if (!UsageOf(sname, &usage)) return invalid();
    if (next_output_ >= 12) {
      Fail(DiagId::FeatureNotInProfile, loc, "too many outputs for vs_3_0");
      return false;
    }
    file = RegFile::Output;
    reg = next_output_++;
    prog_.decls.push_back({file, reg, usage, sindex, uint8_t((1u << width) - 1), TextureType::Unknown});
  }
  if (!prof_.pixel && sname == "POSITION" && sindex == 0) {
    if (v.n() < 4) {
      Fail(DiagId::PositionNotWritten, loc);
      return false;
    }
    wrote_position_ = true;
  }
  for (auto& d : prog_.decls)
    if (d.file == file && d.reg == reg && file != RegFile::Output) {
      Fail(DiagId::Redefinition, loc, semantic);
      return false;
    }
  if (file != RegFile::Output) prog_.decls.push_back({file, reg, Usage::Color, 0, 0, TextureType::Unknown});
  // One mov per source register, straight into the output register.
  std::vector<Slot> slots(v.s.begin(), v.s.begin() + width);
  ResolveUniforms(slots);
  std::vector<bool> done(slots.size(), false);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (done[i]) continue;
    std::vector<Slot> group(4, slots[i]);
    uint8_t mask = 0;
    for (size_t j = i; j < slots.size(); ++j) {
      bool same = slots[i].IsConst() ? slots[j].IsConst()
                                     : slots[j].kind == Slot::Reg && slots[j].file == slots[i].file &&
                                           slots[j].index == slots[i].index;
      if (done[j] || !same) continue;
      done[j] = true;
      mask |= uint8_t(1u << j);
      group[j] = slots[j];
    }
    Emit(IrWrite(Opcode::Mov, file, reg, mask, {Operand(group)}));
  }
  return true;
}

bool Lowerer::WriteOutputs(const Type& t, const Value& v, const std::string& semantic, Loc loc,
                           const std::string& name) {
  if (t.IsStruct()) {
    uint32_t off = 0;
    for (const auto& m : t.st->members) {
      uint32_t n = ScalarCount(m.type);
      Value mv;
      mv.type = m.type;
      mv.s.assign(v.s.begin() + off, v.s.begin() + off + n);
      if (!WriteOutputs(m.type, mv, m.semantic, m.loc, m.name)) return false;
      off += n;
    }
    return true;
  }
  if (t.IsMatrix() || t.IsArray()) {
    Type et = t.Element();
    int rows = (et.IsMatrix() ? et.rows : 1) * int(t.array ? t.array : 1);
    int cols = et.cols;
    std::string sname;
    uint32_t sindex;
    SplitSemantic(semantic, &sname, &sindex);
    for (int r = 0; r < rows; ++r) {
      Value row;
      row.type = Type::Vector(et.base, cols);
      row.s.assign(v.s.begin() + r * cols, v.s.begin() + (r + 1) * cols);
      if (!WriteOutput(row, sname + std::to_string(sindex + uint32_t(r)), loc, name)) return false;
    }
    return true;
  }
  return WriteOutput(v, semantic, loc, name);
}

bool Lowerer::CompileEntry(const Ast& ast, const std::vector<Parameter>& params, const ShaderRequest& req,
                           Shader* out) {
  params_ = &params;
  prog_.version = prof_.version;
  ReserveBoundConstants(ast);
  const FuncDecl* entry = nullptr;
  for (const FuncDecl* f : ast.functions)
    if (f->name == req.entry && f->body) {
      entry = f;
      break;
    }
  if (!entry) {
    Fail(DiagId::EntryNotFound, req.loc, req.entry);
    return false;
  }
  inline_stack_.push_back(entry);
  // Compile arguments bind the uniform parameters in order (all parameters when none is
  // marked uniform).
  std::vector<const VarDecl*> bindable;
  for (const VarDecl* p : entry->params)
    if (p->quals & kQualUniform) bindable.push_back(p);
  if (bindable.empty())
    for (const VarDecl* p : entry->params) bindable.push_back(p);
  if (req.args.size() > bindable.size()) {
    Fail(DiagId::NoMatchingFunction, req.loc, req.entry, std::to_string(req.args.size()), "function");
    return false;
  }
  std::map<const VarDecl*, Value> bound;
  for (size_t i = 0; i < req.args.size(); ++i) {
    Value v = LowerExpr(req.args[i]);
    const VarDecl* p = bindable[i];
    if (p->type.IsNumeric() && v.type.IsNumeric()) v = Convert(v, p->type);
    v.type = p->type;
    bound[p] = v;
  }
  for (VarDecl* p : entry->params) {
    auto b = bound.find(p);
    if (b != bound.end()) {
      env_[p] = b->second;
      continue;
    }
    if (p->quals & kQualUniform) {
      // Compiled on its own: the constant the driver made for it ("$name").
      VarDecl* promoted = nullptr;
      for (VarDecl* g : ast.globals)
        if (g->name == "$" + p->name) promoted = g;
      if (promoted) {
        env_[p] = VarValue(promoted, p->loc);
        continue;
      }
      Fail(DiagId::Declaration, p->loc, "'" + p->name + "': uniform parameter is not bound by the compile statement");
      continue;
    }
    if ((p->quals & kQualOut) && !(p->quals & kQualInOut)) {
      env_[p] = Const(p->type, std::vector<float>(ScalarCount(p->type), 0.0f));
      env_[p].type = p->type;
      continue;
    }
    Value in;
    if (!BindInput(p->type, p->semantic, p->loc, &in, p->name)) continue;
    env_[p] = in;
  }
  if (failed_) return false;
  funcs_.push_back({entry,
                    Const(entry->ret.IsVoid() ? Type::Scalar(Base::Float) : entry->ret,
                          std::vector<float>(entry->ret.IsVoid() ? 0 : ScalarCount(entry->ret), 0.0f)),
                    Scalar(0), 0});
  Touch();
  LowerStmt(entry->body);
  Value ret = funcs_.back().ret;
  funcs_.pop_back();
  Touch();
  if (failed_) return false;
  if (!entry->ret.IsVoid()) {
    if (!entry->ret.IsStruct() && entry->semantic.empty()) {
      Fail(DiagId::MissingSemantic, entry->loc, entry->name, "output", prof_.name);
      return false;
    }
    WriteOutputs(entry->ret, ret, entry->semantic, entry->loc, entry->name);
  }
  for (VarDecl* p : entry->params)
    if (p->quals & (kQualOut | kQualInOut)) WriteOutputs(p->type, env_[p], p->semantic, p->loc, p->name);
  if (failed_) return false;
  if (!prof_.pixel && !wrote_position_) {
    Fail(DiagId::PositionNotWritten, entry->loc);
    return false;
  }
  return Finish(out);
}

bool Lowerer::Finish(Shader* out) {
  prog_.arbitrary_swizzle = prof_.arbitrary_swizzle;
  prog_.limited_dependent_reads = prof_.dependent_reads != 0;
  Optimise(prog_);
  std::vector<UniformRange> ranges;
  for (const UniformLeaf& l : leaves_) {
    const std::string& bind = l.var->register_bind;
    bool fixed = !bind.empty() && l.offset == 0 && (bind[0] == 'c' || bind[0] == 'C');
    ranges.push_back({l.reg, l.regs_per_elem * l.elements, fixed});
  }
  const std::vector<UniformRange> original = ranges;
  PreshaderIr pre;
  std::vector<uint32_t> pre_words;
  if (hoist_ && !(flags_ & kFlagNoPreshader)) {
    IrProgram whole = prog_;
    pre = HoistPreshader(prog_, prof_, ranges);
    if (pre.outputs && !EncodePreshader(pre.program, &pre_words)) {  // keep the shader whole
      prog_ = std::move(whole);
      ranges = original;
      pre = PreshaderIr{};
    }
  }
  if (pre.outputs) Optimise(prog_);
  prog_.uniform_registers = PackUniformRegisters(prog_, ranges);
  if (prof_.dependent_reads && DependentReadDepth(prog_) > prof_.dependent_reads) {
    Fail(DiagId::DependentReadChain, inline_stack_.empty() ? Loc{} : inline_stack_[0]->loc, prof_.name);
    return false;
  }
  if (prof_.version == shader::kVersionVS11) LowerToVs11(prog_);
  if (!prof_.arbitrary_swizzle) LegaliseSwizzles(prog_);
  if (prof_.pixel && !prof_.sm3) LegaliseTextureOperands(prog_);
  RegAllocResult ra;
  std::string error;
  if (!AllocateAndEncode(prog_, prof_.temps, &ra, &error)) {
    if (ra.temps_needed > prof_.temps)
      Fail(DiagId::TooManyTemps, inline_stack_.empty() ? Loc{} : inline_stack_[0]->loc, std::to_string(prof_.temps),
           prof_.name);
    else if (ra.reads_too_deep)
      Fail(DiagId::DependentReadChain, inline_stack_.empty() ? Loc{} : inline_stack_[0]->loc, prof_.name);
    else
      Fail(DiagId::Unsupported, inline_stack_.empty() ? Loc{} : inline_stack_[0]->loc,
           "internal compiler error: " + error);
    return false;
  }
  Loc where = inline_stack_.empty() ? Loc{} : inline_stack_[0]->loc;
  if (prog_.uniform_registers + prog_.literals.size() > prof_.consts) {
    Fail(DiagId::TooManyConstants, where,
         "shader needs " + std::to_string(prog_.uniform_registers + prog_.literals.size()) + " constant registers; " +
             prof_.name + " has " + std::to_string(prof_.consts));
    return false;
  }
  if (prog_.int_literals.size() > 16) {
    Fail(DiagId::TooManyConstants, where, "too many loops: more than 16 integer constants");
    return false;
  }
  if (prof_.tex_slots) {
    if (ra.slots > prof_.slots) {
      Fail(DiagId::TooManyInstructions, where, std::to_string(ra.slots), prof_.name, std::to_string(prof_.slots));
      return false;
    }
    if (ra.tex_slots > prof_.tex_slots) {
      Fail(DiagId::TooManyTextureInstructions, where, std::to_string(ra.tex_slots), prof_.name,
           std::to_string(prof_.tex_slots));
      return false;
    }
  } else if (ra.slots + ra.tex_slots > prof_.slots) {
    Fail(DiagId::TooManyInstructions, where, std::to_string(ra.slots + ra.tex_slots), prof_.name,
         std::to_string(prof_.slots));
    return false;
  }
  shader::Program check;
  if (!shader::Program::Decode(ra.words.data(), ra.words.size(), &check, &error, prof_.Caps())) {
    Fail(DiagId::Unsupported, where, "internal compiler error: " + error);
    return false;
  }
  out->stage = prof_.pixel ? ShaderStage::Pixel : ShaderStage::Vertex;
  out->profile = prof_.name;
  out->bytecode = std::move(ra.words);
  out->instruction_slots = ra.slots + ra.tex_slots;
  for (size_t i = 0; i < leaves_.size(); ++i)
    if (ranges[i].count != 0) out->constants.push_back(LeafBinding(leaves_[i], ranges[i].first, ranges[i].count));
  if (pre.outputs) {
    out->preshader.bytecode = std::move(pre_words);
    BindPreshader(pre, original, ranges, &out->preshader);
  }
  for (const SamplerUse& s : samplers_) {
    SamplerBinding b;
    b.parameter = s.var->param_index >= 0 ? uint32_t(s.var->param_index) : 0;
    b.element = s.elem;
    b.sampler_register = s.reg;
    b.type = s.type == TextureType::Tex1D    ? ParamType::Sampler1D
             : s.type == TextureType::Cube   ? ParamType::SamplerCube
             : s.type == TextureType::Volume ? ParamType::Sampler3D
                                             : ParamType::Sampler2D;
    out->samplers.push_back(b);
  }
  for (size_t i = 0; i < prog_.literals.size(); ++i) {
    LiteralConstant lc;
    lc.set = RegisterSet::Float4;
    lc.reg = prog_.uniform_registers + uint32_t(i);
    std::memcpy(lc.words, prog_.literals[i].data(), 16);
    out->literals.push_back(lc);
  }
  for (size_t i = 0; i < prog_.int_literals.size(); ++i) {
    LiteralConstant lc;
    lc.set = RegisterSet::Int4;
    lc.reg = uint32_t(i);
    std::memcpy(lc.words, prog_.int_literals[i].data(), 16);
    out->literals.push_back(lc);
  }
  return true;
}

ConstantBinding Lowerer::LeafBinding(const UniformLeaf& l, uint32_t first, uint32_t count) const {
  ConstantBinding b;
  b.parameter = l.var->param_index >= 0 ? uint32_t(l.var->param_index) : 0;
  b.path = l.path;
  b.byte_offset = l.byte_offset;
  b.set = RegisterSet::Float4;
  b.first_register = first;
  b.registers_per_element = l.regs_per_elem;
  b.elements = l.elements;
  b.register_count = count;
  b.element_stride = ScalarCount(l.type) * 4;
  b.rows = l.type.rows;
  b.columns = l.type.cols;
  b.transpose = l.type.IsMatrix() && l.regs_per_elem == l.type.cols &&
                !(l.type.packing > 0 || (l.type.packing == 0 && (flags_ & kFlagPackMatrixRowMajor)));
  b.type = l.type.base == Base::Bool ? ParamType::Bool : IsIntegerBase(l.type.base) ? ParamType::Int : ParamType::Float;
  return b;
}

void Lowerer::BindPreshader(const PreshaderIr& pre, const std::vector<UniformRange>& original,
                            const std::vector<UniformRange>& ranges, Preshader* out) const {
  // The preshader reads the leaves in their unpacked registers: bind each leaf it reads.
  std::vector<bool> read(leaves_.size(), false);
  for (const IrInst& in : pre.program.code)
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      const IrSrc& s = in.src[k];
      if (s.file != RegFile::Const || s.index >= kLiteralBase) continue;
      for (size_t i = 0; i < leaves_.size(); ++i)
        if (s.index >= original[i].first && s.index - original[i].first < original[i].count) read[i] = true;
    }
  for (size_t i = 0; i < leaves_.size(); ++i)
    if (read[i]) out->inputs.push_back(LeafBinding(leaves_[i], original[i].first, original[i].count));
  for (uint32_t k = 0; k < pre.outputs; ++k) {
    const UniformRange& r = ranges[pre.first_output_range + k];
    out->outputs.push_back(r.count ? r.first : kPreshaderUnread);
  }
}

bool Lowerer::EvalConstantExpr(Expr* e, const Type& target, std::vector<double>* out) {
  Value v = InitValue(target, e);
  if (failed_ || !v.AllConst()) return false;
  for (const Slot& s : v.s) out->push_back(double(s.ConstValue()));
  return true;
}

bool CompileShaderFunction(const Ast& ast, const std::vector<Parameter>& params, const ShaderRequest& request,
                           uint32_t flags, Diagnostics& diags, Shader* out) {
  Profile p;
  if (!FindProfile(request.profile, flags, diags, request.loc, &p)) return false;
  Lowerer l(diags, flags, p, false);
  out->entry = request.entry;
  return l.CompileEntry(ast, params, request, out) && !l.failed();
}

bool EvalConstant(Expr* e, const Type& target, Diagnostics& diags, std::vector<double>* out) {
  Diagnostics scratch;
  Lowerer l(scratch, 0, ProfileByName("vs_3_0"), true);
  bool ok = l.EvalConstantExpr(e, target, out);
  if (!ok) diags.Report(DiagId::Declaration, e->loc, "initializer is not a constant expression");
  return ok;
}

}  // namespace lumaveil::hlsl
