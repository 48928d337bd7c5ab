// Lowering of expressions and statements into IR (see lower_internal.h for the value
// model; entry points are in lower_entry.cpp). Constant folding happens at the instruction
// level: an instruction whose operands are all literals is evaluated here, never emitted.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lower.h"
#include "lower_internal.h"

namespace lumaveil::hlsl {

namespace {

constexpr size_t kMaxIrInstructions = 1u << 16;
constexpr int kMaxInlineDepth = 64;
constexpr int kMaxUnrollIterations = 1024;
constexpr uint64_t kMaxWork = 1u << 18;  // expressions and statements lowered per shader

float FoldOp(Opcode op, float a, float b, float c) {
  switch (op) {
    case Opcode::Mov:
      return a;
    case Opcode::Add:
      return a + b;
    case Opcode::Sub:
      return a - b;
    case Opcode::Mul:
      return a * b;
    case Opcode::Mad:
      return a * b + c;
    case Opcode::Min:
      return a < b ? a : b;
    case Opcode::Max:
      return a >= b ? a : b;
    case Opcode::Slt:
      return a < b ? 1.0f : 0.0f;
    case Opcode::Sge:
      return a >= b ? 1.0f : 0.0f;
    case Opcode::Cmp:
      return a >= 0.0f ? b : c;
    case Opcode::Lrp:
      return a == 0.0f ? c : a == 1.0f ? b : a * (b - c) + c;
    case Opcode::Frc:
      return a - std::floor(a);
    case Opcode::Abs:
      return std::fabs(a);
    case Opcode::Sgn:
      return a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f);
    case Opcode::Rcp:
      return a == 1.0f ? 1.0f : 1.0f / a;
    case Opcode::Rsq: {
      float x = std::fabs(a);
      return x == 1.0f ? 1.0f : 1.0f / std::sqrt(x);
    }
    case Opcode::Exp:
      return std::exp2(a);
    case Opcode::Log: {
      float x = std::fabs(a);
      return x == 0 ? -INFINITY : std::log2(x);
    }
    case Opcode::Pow:
      return std::pow(std::fabs(a), b);
    default:
      return 0.0f;
  }
}

float ApplyMod(float v, SrcMod m) {
  switch (m) {
    case SrcMod::Negate:
      return -v;
    case SrcMod::Abs:
      return std::fabs(v);
    case SrcMod::NegateAbs:
      return -std::fabs(v);
    default:
      return v;
  }
}

bool SameSlot(const Slot& a, const Slot& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Slot::Undef:
      return true;
    case Slot::Const:
      return std::memcmp(&a.c, &b.c, sizeof(float)) == 0;
    case Slot::Reg:
      return a.file == b.file && a.index == b.index && a.comp == b.comp && a.relative == b.relative &&
             (!a.relative || (a.rel_file == b.rel_file && a.rel_index == b.rel_index && a.rel_comp == b.rel_comp));
    case Slot::Uniform:
      return a.var == b.var && a.offset == b.offset;
  }
  return false;
}

}  // namespace

void Lowerer::Fail(DiagId id, Loc loc, const std::string& a0, const std::string& a1, const std::string& a2) {
  diags_.Report(id, loc, a0, a1, a2);
  failed_ = true;
}

// >>values

Value Lowerer::Const(const Type& t, const std::vector<float>& v) {
  Value r;
  r.type = t;
  for (float x : v) r.s.push_back(Slot::K(x));
  return r;
}

Value Lowerer::Splat(const Value& v, int n) {
  Value r;
  r.type = Type::Vector(v.type.IsNumeric() ? v.type.base : Base::Float, n);
  Slot s = v.s.empty() ? Slot::K(0) : v.s[0];
  r.s.assign(size_t(n), s);
  return r;
}

Value Lowerer::Comps(const Value& v, int first, int count) {
  Value r;
  r.type = Type::Vector(v.type.IsNumeric() ? v.type.base : Base::Float, count);
  for (int i = 0; i < count; ++i) r.s.push_back(size_t(first + i) < v.s.size() ? v.s[size_t(first + i)] : Slot::K(0));
  return r;
}

Value Lowerer::Swz(const Value& v, std::initializer_list<int> idx) {
  Value r;
  r.type = Type::Vector(Base::Float, int(idx.size()));
  for (int i : idx) r.s.push_back(size_t(i) < v.s.size() ? v.s[size_t(i)] : Slot::K(0));
  return r;
}

void Lowerer::Emit(const IrInst& in) {
  if (constant_mode_) {
    failed_ = true;
    return;
  }
  if (prog_.code.size() >= kMaxIrInstructions) {
    if (!failed_)
      Fail(DiagId::TooManyInstructions, Loc{}, std::to_string(prog_.code.size()), prof_.name,
           std::to_string(prof_.slots));
    return;
  }
  if (in.op == Opcode::Rep || in.op == Opcode::EndRep || in.op == Opcode::Loop || in.op == Opcode::EndLoop ||
      in.op == Opcode::Break || in.op == Opcode::BreakC)
    gather_cache_.clear();
  prog_.code.push_back(in);
}

bool Lowerer::IsColumnMajor(const Type& et) const {
  return et.IsMatrix() && et.packing <= 0 && !(et.packing == 0 && (flags_ & kFlagPackMatrixRowMajor));
}

uint32_t Lowerer::RegistersPerElement(const Type& et) const {
  return et.IsMatrix() ? (IsColumnMajor(et) ? et.cols : et.rows) : 1;
}

void Lowerer::ReserveBoundConstants(const Ast& ast) {
  for (const VarDecl* g : ast.globals) {
    const std::string& bind = g->register_bind;
    if (bind.empty() || (bind[0] != 'c' && bind[0] != 'C') || !g->type.Element().IsNumeric()) continue;
    const uint64_t first = std::strtoul(bind.c_str() + 1, nullptr, 10);
    const uint64_t count = uint64_t(RegistersPerElement(g->type.Element())) * (g->type.array ? g->type.array : 1);
    if (first + count > prof_.consts) continue;  // reported when the parameter is read
    if (const_reserved_.size() < first + count) const_reserved_.resize(size_t(first + count), false);
    for (uint64_t r = first; r < first + count; ++r) const_reserved_[size_t(r)] = true;
  }
}

Slot Lowerer::ResolveUniform(const Slot& s) {
  if (s.kind != Slot::Uniform) return s;
  // Find the numeric leaf that holds this scalar.
  const VarDecl* var = s.var;
  Type t = var->type;
  uint32_t base = 0, byte = 0;
  std::string path = var->name;
  for (int guard = 0; guard < 64; ++guard) {
    if (t.IsArray()) {
      Type e = t.Element();
      uint32_t es = ScalarCount(e);
      if (e.IsNumeric() || es == 0) break;
      uint32_t i = (s.offset - base) / es;
      base += i * es;
      byte += i * es * 4;
      path += '[';
      path += std::to_string(i);
      path += ']';
      t = e;
      continue;
    }
    if (t.IsStruct()) {
      bool found = false;
      for (const auto& m : t.st->members) {
        uint32_t n = ScalarCount(m.type);
        if (s.offset < base + n) {
          path += "." + m.name;
          t = m.type;
          found = true;
          break;
        }
        base += n;
        byte += n * 4;
      }
      if (!found) return Slot::K(0);
      continue;
    }
    break;
  }
  UniformLeaf* leaf = nullptr;
  for (auto& l : leaves_)
    if (l.var == var && l.offset == base) leaf = &l;
  Type et = t.Element();
  const bool column = IsColumnMajor(et);
  if (!leaf) {
    UniformLeaf l;
    l.var = var;
    l.offset = base;
    l.elements = t.array ? t.array : 1;
    l.type = et;
    l.regs_per_elem = RegistersPerElement(et);
    l.scalars = ScalarCount(t);
    l.path = path;
    l.byte_offset = byte;
    uint32_t need = l.regs_per_elem * l.elements;
    uint32_t start = 0;
    bool bound = false;
    if (!var->register_bind.empty() && base == 0 && (var->register_bind[0] == 'c' || var->register_bind[0] == 'C')) {
      start = uint32_t(std::strtoul(var->register_bind.c_str() + 1, nullptr, 10));
      bound = true;
    } else {
      // First free run, clear of the registers that register(c#) bindings claim.
      for (;; ++start) {
        bool ok = true;
        for (uint32_t k = 0; k < need && ok; ++k) {
          const uint32_t r = start + k;
          ok = (r >= const_used_.size() || !const_used_[r]) && (r >= const_reserved_.size() || !const_reserved_[r]);
        }
        if (ok) break;
      }
    }
    if (start + need > prof_.consts) {
      Fail(DiagId::TooManyConstants, var->loc,
           "'" + path + "' does not fit the " + std::to_string(prof_.consts) + " constant registers of " + prof_.name);
      return Slot::K(0);
    }
    if (const_used_.size() < start + need) const_used_.resize(start + need, false);
    for (uint32_t k = 0; k < need; ++k) {
      if (bound && const_used_[start + k]) {
        Fail(DiagId::Declaration, var->loc,
             "register(" + var->register_bind + ") of '" + var->name + "' overlaps another constant");
        break;
      }
      const_used_[start + k] = true;
    }
    l.reg = start;
    leaves_.push_back(l);
    leaf = &leaves_.back();
  }
  uint32_t es = ScalarCount(et);
  uint32_t k = s.offset - leaf->offset;
  uint32_t elem = es ? k / es : 0;
  uint32_t in = es ? k % es : 0;
  uint32_t reg = leaf->reg + elem * leaf->regs_per_elem;
  int comp = 0;
  if (et.IsMatrix()) {
    uint32_t r = in / et.cols, c = in % et.cols;
    if (column) {
      reg += c;
      comp = int(r);
    } else {
      reg += r;
      comp = int(c);
    }
  } else {
    comp = int(in);
  }
  return Slot::R(RegFile::Const, reg, comp);
}

void Lowerer::ResolveUniforms(std::vector<Slot>& slots) {
  for (Slot& s : slots)
    if (s.kind == Slot::Uniform) s = ResolveUniform(s);
}

IrSrc Lowerer::Operand(std::vector<Slot> slots, SrcMod mod) {
  IrSrc src;
  src.mod = mod;
  if (slots.empty()) slots.push_back(Slot::K(0));
  if (slots.size() > 4) slots.resize(4);
  ResolveUniforms(slots);
  for (Slot& s : slots)
    if (s.kind == Slot::Reg && s.file == RegFile::RastOut && s.index < poisoned_inputs_.size()) {
      const auto& p = poisoned_inputs_[s.index];
      Fail(DiagId::InvalidSemantic, p.first, prof_.name, "input", p.second);
      s = Slot::K(0);
    }
  // Relatively addressed constants: mova a0.x, then one mov per register into a temporary.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != Slot::Reg || !slots[i].relative) continue;
    Slot first = slots[i];
    Emit(IrWrite(Opcode::Mova, RegFile::Addr, 0, 1,
                 {Operand({Slot::R(first.rel_file, first.rel_index, first.rel_comp)})}));
    IrSrc indexed = IrReg(RegFile::Const, first.index);
    indexed.relative = true;
    indexed.rel_file = RegFile::Addr;
    IrInst mv = IrTemp(Opcode::Mov, NewVreg(), 0, {indexed});
    for (size_t j = i; j < slots.size(); ++j) {
      const Slot& sj = slots[j];
      if (sj.kind != Slot::Reg || !sj.relative || sj.index != first.index || sj.rel_file != first.rel_file ||
          sj.rel_index != first.rel_index || sj.rel_comp != first.rel_comp)
        continue;
      mv.mask |= uint8_t(1u << j);
      mv.src[0].swz[j] = sj.comp;
      slots[j] = Slot::R(RegFile::Temp, mv.dindex, int(j));
    }
    Emit(mv);
  }
  bool all_const = true, one_reg = true;
  for (const Slot& s : slots) {
    if (!s.IsConst()) all_const = false;
    if (s.kind != Slot::Reg || s.file != slots[0].file || s.index != slots[0].index || s.relative) one_reg = false;
  }
  auto literal = [&](const std::vector<float>& vals, uint8_t* swz) -> uint32_t {
    // A literal register holding every value; fills the last one when there is room.
    std::vector<float> distinct;
    for (float v : vals) {
      bool seen = false;
      for (float d : distinct) seen |= std::memcmp(&d, &v, 4) == 0;
      if (!seen) distinct.push_back(v);
    }
    auto& pool = prog_.literals;
    size_t reg = pool.size();
    for (size_t r = 0; r < pool.size() && reg == pool.size(); ++r) {
      bool all = true;
      for (float d : distinct) {
        bool found = false;
        for (int c = 0; c < 4; ++c) found |= std::memcmp(&pool[r][size_t(c)], &d, 4) == 0 && lit_fill_[r] > c;
        all &= found;
      }
      if (all) reg = r;
    }
    if (reg == pool.size()) {
      // Try the last register with room for the missing values.
      if (!pool.empty()) {
        size_t r = pool.size() - 1;
        std::vector<float> missing;
        for (float d : distinct) {
          bool found = false;
          for (int c = 0; c < lit_fill_[r]; ++c) found |= std::memcmp(&pool[r][size_t(c)], &d, 4) == 0;
          if (!found) missing.push_back(d);
        }
        if (int(missing.size()) + lit_fill_[r] <= 4) {
          for (float m : missing) pool[r][size_t(lit_fill_[r]++)] = m;
          reg = r;
        }
      }
      if (reg == pool.size()) {
        pool.push_back({0, 0, 0, 0});
        lit_fill_.push_back(0);
        for (float d : distinct) pool[reg][size_t(lit_fill_[reg]++)] = d;
      }
    }
    for (size_t i = 0; i < vals.size(); ++i)
      for (int c = 0; c < lit_fill_[reg]; ++c)
        if (std::memcmp(&pool[reg][size_t(c)], &vals[i], 4) == 0) {
          swz[i] = uint8_t(c);
          break;
        }
    return kLiteralBase + uint32_t(reg);
  };
  if (all_const) {
    std::vector<float> vals;
    for (const Slot& s : slots) vals.push_back(s.ConstValue());
    src.file = RegFile::Const;
    src.index = literal(vals, src.swz);
    for (size_t i = slots.size(); i < 4; ++i) src.swz[i] = src.swz[slots.size() - 1];
    return src;
  }
  if (one_reg) {
    src.file = slots[0].file;
    src.index = slots[0].index;
    for (size_t i = 0; i < 4; ++i) src.swz[i] = slots[std::min(i, slots.size() - 1)].comp;
    return src;
  }
  // Gather into a temporary: one mov per source register, one for the literals. The same
  // gather is reused while no loop boundary intervenes.
  for (const auto& [key, vreg] : gather_cache_) {
    if (key.size() != slots.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) same = SameSlot(key[i], slots[i]);
    if (!same) continue;
    src.file = RegFile::Temp;
    src.index = vreg;
    for (size_t i = 0; i < 4; ++i) src.swz[i] = uint8_t(std::min(i, slots.size() - 1));
    return src;
  }
  uint32_t t = NewVreg();
  gather_cache_.push_back({slots, t});
  std::vector<bool> done(slots.size(), false);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (done[i]) continue;
    IrSrc from;
    uint8_t mask = 0;
    if (slots[i].IsConst()) {
      std::vector<float> vals;
      std::vector<size_t> pos;
      for (size_t j = i; j < slots.size(); ++j)
        if (!done[j] && slots[j].IsConst()) {
          vals.push_back(slots[j].ConstValue());
          pos.push_back(j);
          done[j] = true;
        }
      uint8_t swz[4] = {0, 0, 0, 0};
      from = IrReg(RegFile::Const, literal(vals, swz));
      for (size_t k = 0; k < pos.size(); ++k) {
        mask |= uint8_t(1u << pos[k]);
        from.swz[pos[k]] = swz[k];
      }
    } else {
      from = IrReg(slots[i].file, slots[i].index);
      for (size_t j = i; j < slots.size(); ++j)
        if (!done[j] && slots[j].kind == Slot::Reg && slots[j].file == slots[i].file &&
            slots[j].index == slots[i].index) {
          mask |= uint8_t(1u << j);
          from.swz[j] = slots[j].comp;
          done[j] = true;
        }
    }
    Emit(IrTemp(Opcode::Mov, t, mask, {from}));
  }
  src.file = RegFile::Temp;
  src.index = t;
  for (size_t i = 0; i < 4; ++i) src.swz[i] = uint8_t(std::min(i, slots.size() - 1));
  return src;
}

IrSrc Lowerer::LiteralRegister(const float (&v)[4]) {
  auto& pool = prog_.literals;
  size_t reg = 0;
  while (reg < pool.size() && !(lit_fill_[reg] == 4 && std::memcmp(pool[reg].data(), v, 16) == 0)) ++reg;
  if (reg == pool.size()) {
    pool.push_back({v[0], v[1], v[2], v[3]});
    lit_fill_.push_back(4);
  }
  return IrReg(RegFile::Const, kLiteralBase + uint32_t(reg));
}

Value Lowerer::Op(Opcode op, std::initializer_list<Value> srcs, int width, SrcMod mod0) {
  std::vector<Value> v(srcs);
  if (width < 0) {
    width = 1;
    for (auto& x : v) width = std::max(width, x.n());
  }
  for (auto& x : v) {
    if (x.n() == 1 && width > 1) x = Splat(x, width);
    while (x.n() < width) x.s.push_back(Slot::K(0));
  }
  Value r;
  r.type = Type::Vector(Base::Float, width);
  bool all_const = true;
  for (auto& x : v) all_const &= x.AllConst();
  if (all_const) {
    for (int i = 0; i < width; ++i) {
      float a = v.size() > 0 ? ApplyMod(v[0].s[size_t(i)].ConstValue(), mod0) : 0.0f;
      float b = v.size() > 1 ? v[1].s[size_t(i)].ConstValue() : 0.0f;
      float c = v.size() > 2 ? v[2].s[size_t(i)].ConstValue() : 0.0f;
      r.s.push_back(Slot::K(FoldOp(op, a, b, c)));
    }
    return r;
  }
  if (constant_mode_) {
    failed_ = true;
    r.s.assign(size_t(width), Slot::K(0));
    return r;
  }
  // Identities: x*1, 1*x, x+0, 0+x, x-0 need no instruction.
  auto all_equal = [&](const Value& x, float k) {
    for (const Slot& sl : x.s)
      if (!sl.IsConst() || sl.ConstValue() != k) return false;
    return true;
  };
  if (mod0 == SrcMod::None && v.size() == 2) {
    if ((op == Opcode::Mul && all_equal(v[1], 1)) || ((op == Opcode::Add || op == Opcode::Sub) && all_equal(v[1], 0))) {
      v[0].type = r.type;
      return v[0];
    }
    if ((op == Opcode::Mul && all_equal(v[0], 1)) || (op == Opcode::Add && all_equal(v[0], 0))) {
      v[1].type = r.type;
      return v[1];
    }
  }
  for (int first = 0; first < width; first += 4) {
    int n = std::min(4, width - first);
    // Identity shortcuts: mov of a register slot needs no instruction.
    if (op == Opcode::Mov && mod0 == SrcMod::None) {
      for (int i = 0; i < n; ++i) r.s.push_back(v[0].s[size_t(first + i)]);
      continue;
    }
    // Components where the operation is an identity (x+0, x-0, x*1) take the other
    // operand's slot; the instruction computes only the rest.
    int same_as[4] = {-1, -1, -1, -1};
    uint8_t mask = 0;
    for (int i = 0; i < n; ++i) {
      if (mod0 == SrcMod::None && v.size() == 2) {
        const Slot& a = v[0].s[size_t(first + i)];
        const Slot& b = v[1].s[size_t(first + i)];
        float unit = op == Opcode::Mul ? 1.0f : 0.0f;
        bool additive = op == Opcode::Add || op == Opcode::Sub;
        if ((additive || op == Opcode::Mul) && b.IsConst() && b.ConstValue() == unit)
          same_as[i] = 0;
        else if ((op == Opcode::Add || op == Opcode::Mul) && a.IsConst() && a.ConstValue() == unit)
          same_as[i] = 1;
      }
      if (same_as[i] < 0) mask |= uint8_t(1u << i);
    }
    if (mask == 0) {
      for (int i = 0; i < n; ++i) r.s.push_back(v[size_t(same_as[i])].s[size_t(first + i)]);
      continue;
    }
    int computed = 0;
    while (!((mask >> computed) & 1u)) ++computed;
    IrInst in = IrTemp(op, 0, mask, {});
    for (size_t k = 0; k < v.size(); ++k) {
      std::vector<Slot> part(v[k].s.begin() + first, v[k].s.begin() + first + n);
      for (int i = 0; i < n; ++i)
        if (same_as[i] >= 0) part[size_t(i)] = part[size_t(computed)];  // not read
      in.src[in.nsrc++] = Operand(part, k == 0 ? mod0 : SrcMod::None);
    }
    in.dindex = NewVreg();
    Emit(in);
    for (int i = 0; i < n; ++i)
      r.s.push_back(same_as[i] >= 0 ? v[size_t(same_as[i])].s[size_t(first + i)]
                                    : Slot::R(RegFile::Temp, in.dindex, i));
  }
  return r;
}

Value Lowerer::ScalarOp(Opcode op, const Value& a, const Value* b) {
  Value r;
  r.type = a.type.IsNumeric() ? a.type.WithBase(Base::Float) : Type::Scalar(Base::Float);
  r.type.packing = 0;
  int n = a.n();
  if (b && b->n() > n) n = b->n();
  uint32_t dst = 0;
  bool have_dst = false;
  for (int i = 0; i < n; ++i) {
    Slot sa = a.s[size_t(a.n() == 1 ? 0 : i)];
    Slot sb = b ? b->s[size_t(b->n() == 1 ? 0 : i)] : Slot::K(0);
    if (sa.IsConst() && sb.IsConst()) {
      r.s.push_back(Slot::K(FoldOp(op, sa.ConstValue(), sb.ConstValue(), 0)));
      continue;
    }
    if (constant_mode_) {
      failed_ = true;
      r.s.push_back(Slot::K(0));
      continue;
    }
    if (!have_dst || (i % 4) == 0) {
      dst = NewVreg();
      have_dst = true;
    }
    // The scalar source is replicated (.r) and read from component 0 of the swizzle.
    IrInst in = IrTemp(op, dst, uint8_t(1u << (i % 4)), {Operand({sa})});
    if (b) in.src[in.nsrc++] = Operand({sb});
    for (int k = 0; k < in.nsrc; ++k)
      for (int c = 1; c < 4; ++c) in.src[k].swz[c] = in.src[k].swz[0];
    Emit(in);
    r.s.push_back(Slot::R(RegFile::Temp, dst, i % 4));
  }
  return r;
}

Value Lowerer::Dot(const Value& a, const Value& b, int n, int64_t dst, int comp) {
  Value x = a.n() == 1 ? Splat(a, n) : a;
  Value y = b.n() == 1 ? Splat(b, n) : b;
  Value r;
  r.type = Type::Scalar(Base::Float);
  bool all_const = true;
  for (int i = 0; i < n; ++i) all_const &= x.s[size_t(i)].IsConst() && y.s[size_t(i)].IsConst();
  if (all_const) {
    float acc = 0;
    for (int i = 0; i < n; ++i) acc += x.s[size_t(i)].ConstValue() * y.s[size_t(i)].ConstValue();
    r.s.push_back(Slot::K(acc));
    return r;
  }
  if (n == 1) return Mul(Comps(x, 0, 1), Comps(y, 0, 1));
  if (n == 2) {
    if (prof_.pixel) {
      uint32_t d = NewVreg();
      IrInst in =
          IrTemp(Opcode::Dp2Add, d, 1, {Operand({x.s[0], x.s[1]}), Operand({y.s[0], y.s[1]}), Operand({Slot::K(0)})});
      Emit(in);
      r.s.push_back(Slot::R(RegFile::Temp, in.dindex, 0));
      return r;
    }
    Value p = Mul(Comps(x, 0, 2), Comps(y, 0, 2));
    return Add(Comps(p, 0, 1), Comps(p, 1, 1));
  }
  IrSrc sx = Operand(std::vector<Slot>(x.s.begin(), x.s.begin() + n));
  IrSrc sy = Operand(std::vector<Slot>(y.s.begin(), y.s.begin() + n));
  IrInst in = IrTemp(n == 3 ? Opcode::Dp3 : Opcode::Dp4, dst >= 0 ? uint32_t(dst) : NewVreg(),
                     uint8_t(1u << (dst >= 0 ? comp : 0)), {sx, sy});
  Emit(in);
  if (constant_mode_) return Scalar(0);
  r.s.push_back(Slot::R(RegFile::Temp, in.dindex, dst >= 0 ? comp : 0));
  return r;
}

Value Lowerer::Saturate(const Value& a) {
  // Vertex shaders before vs_3_0 have no _sat.
  if (a.AllConst() || (!prof_.pixel && !prof_.sm3)) return Min(Max(a, Scalar(0)), Scalar(1));
  // mov_sat
  Value r;
  r.type = a.type;
  for (int first = 0; first < a.n(); first += 4) {
    int n = std::min(4, a.n() - first);
    uint32_t d = NewVreg();
    IrInst in = IrTemp(Opcode::Mov, d, uint8_t((1u << n) - 1),
                       {Operand(std::vector<Slot>(a.s.begin() + first, a.s.begin() + first + n))});
    in.sat = true;
    Emit(in);
    for (int i = 0; i < n; ++i) r.s.push_back(Slot::R(RegFile::Temp, in.dindex, i));
  }
  if (constant_mode_) return Splat(Scalar(0), a.n());
  return r;
}

Value Lowerer::Trunc(const Value& a) {
  Value m = AbsV(a);
  Value f = Sub(m, Frac(m));
  return Select(GreaterEq(a, Scalar(0)), f, Neg(f));
}

Value Lowerer::Less(const Value& a, const Value& b) {
  if (!prof_.pixel) return Op(Opcode::Slt, {a, b});
  return Op(Opcode::Cmp, {Sub(a, b), Scalar(0), Scalar(1)});
}

Value Lowerer::GreaterEq(const Value& a, const Value& b) {
  if (!prof_.pixel) return Op(Opcode::Sge, {a, b});
  return Op(Opcode::Cmp, {Sub(a, b), Scalar(1), Scalar(0)});
}

Value Lowerer::Equal(const Value& a, const Value& b) {
  // -|a - b| >= 0; the _abs source modifier exists in shader model 3 only.
  Value d = Sub(a, b);
  SrcMod mod = SrcMod::NegateAbs;
  if (!prof_.sm3) {
    d = AbsV(d);
    mod = SrcMod::Negate;
  }
  if (!prof_.pixel) return Op(Opcode::Sge, {d, Scalar(0)}, -1, mod);
  return Op(Opcode::Cmp, {d, Scalar(1), Scalar(0)}, -1, mod);
}

Value Lowerer::ToBool(const Value& a) {
  if (a.type.IsNumeric() && a.type.base == Base::Bool) return a;
  Value r = NotV(Equal(a, Scalar(0)));
  return r;
}

Value Lowerer::Select(const Value& cond, const Value& a, const Value& b) {
  int n = std::max(a.n(), b.n());
  Value x = a.n() == 1 && n > 1 ? Splat(a, n) : a;
  Value y = b.n() == 1 && n > 1 ? Splat(b, n) : b;
  Value c = cond.n() == 1 ? Splat(cond, n) : cond;
  Value r;
  r.type = a.type;
  r.sampler = a.sampler;
  r.s.resize(size_t(n));
  std::vector<int> differ;
  for (int i = 0; i < n; ++i) {
    const Slot& ci = c.s[size_t(std::min(i, c.n() - 1))];
    if (SameSlot(x.s[size_t(i)], y.s[size_t(i)]))
      r.s[size_t(i)] = x.s[size_t(i)];
    else if (ci.IsConst())
      r.s[size_t(i)] = ci.ConstValue() != 0 ? x.s[size_t(i)] : y.s[size_t(i)];
    else
      differ.push_back(i);
  }
  for (size_t k = 0; k < differ.size(); k += 4) {
    Value cc, xx, yy;
    for (size_t j = k; j < std::min(differ.size(), k + 4); ++j) {
      cc.s.push_back(c.s[size_t(std::min(differ[j], c.n() - 1))]);
      xx.s.push_back(x.s[size_t(differ[j])]);
      yy.s.push_back(y.s[size_t(differ[j])]);
    }
    Value sel = prof_.pixel ? Op(Opcode::Cmp, {cc, yy, xx}, -1, SrcMod::Negate) : Op(Opcode::Lrp, {cc, xx, yy});
    for (size_t j = k; j < std::min(differ.size(), k + 4); ++j) r.s[size_t(differ[j])] = sel.s[j - k];
  }
  return r;
}

Value Lowerer::Lerp(const Value& a, const Value& b, const Value& s) {
  // lerp(a, b, s) = s * (b - a) + a = lrp(s, b, a)
  return Op(Opcode::Lrp, {s, b, a});
}

Value Lowerer::And(const Value& a, const Value& b) { return Mul(a, b); }

Value Lowerer::Convert(const Value& v, const Type& to) {
  if (to.IsArray() && to.Element().IsNumeric() && (v.type.IsNumeric() || v.type.IsArray()) &&
      v.type.Element().IsNumeric() && !v.type.SameAs(to)) {
    // Element by element, each converted to the array's element type.
    Type from_elem = Type::Vector(v.type.base, 1), to_elem = to.Element();
    Value r;
    r.type = to;
    for (uint32_t i = 0; i < ScalarCount(to); i += ScalarCount(to_elem)) {
      Value part;
      part.type = Type::Vector(from_elem.base, int(ScalarCount(to_elem)));
      for (uint32_t k = 0; k < ScalarCount(to_elem); ++k)
        part.s.push_back(i + k < v.s.size() ? v.s[i + k] : Slot::K(0));
      for (const Slot& s : Convert(part, to_elem).s) r.s.push_back(s);
    }
    return r;
  }
  if (!to.IsNumeric()) {
    Value r = v;
    r.type = to;
    if (to.IsStruct() || to.IsArray()) r.s.resize(ScalarCount(to), Slot::K(0));
    return r;
  }
  const Type& from = v.type;
  Value r;
  r.type = to;
  r.type.packing = 0;
  int n = to.Components();
  if (v.n() == 1 || !from.IsNumeric()) {
    Slot s = v.s.empty() ? Slot::K(0) : v.s[0];
    r.s.assign(size_t(n), s);
  } else if (from.IsMatrix() && to.IsMatrix()) {
    for (int i = 0; i < to.rows; ++i)
      for (int j = 0; j < to.cols; ++j) r.s.push_back(v.s[size_t(i * from.cols + j)]);
  } else {
    for (int i = 0; i < n; ++i) r.s.push_back(size_t(i) < v.s.size() ? v.s[size_t(i)] : Slot::K(0));
  }
  Base fb = from.IsNumeric() ? from.base : Base::Float;
  if (IsIntegerBase(to.base) && !IsIntegerBase(fb) && fb != Base::Bool) {
    Value t = Trunc(r);
    t.type = r.type;
    return t;
  }
  if (to.base == Base::Bool && fb != Base::Bool) {
    Value t = ToBool(r);
    t.type = r.type;
    return t;
  }
  return r;
}

// >>variables

Value Lowerer::UniformValue(const VarDecl* v) {
  Value r;
  r.type = v->type;
  if (v->type.IsSampler() || (v->type.IsArray() && v->type.Element().IsSampler())) {
    r.sampler = v;
    return r;
  }
  uint32_t n = ScalarCount(v->type);
  for (uint32_t i = 0; i < n; ++i) {
    Slot s;
    s.kind = Slot::Uniform;
    s.var = v;
    s.offset = i;
    r.s.push_back(s);
  }
  return r;
}

Value& Lowerer::Binding(VarDecl* v, Loc) {
  auto it = env_.find(v);
  if (it != env_.end()) return it->second;
  Value val;
  if (v->global && !(v->quals & kQualStatic)) {
    if (constant_mode_) {
      failed_ = true;
      val = Const(v->type, std::vector<float>(ScalarCount(v->type), 0.0f));
    } else {
      val = UniformValue(v);
    }
  } else if (v->global) {
    val = InitValue(v->type, v->init);
  } else {
    val = Const(v->type, std::vector<float>(ScalarCount(v->type), 0.0f));
    for (auto& s : val.s) s.kind = Slot::Undef;
  }
  return env_[v] = val;
}

Value Lowerer::VarValue(VarDecl* v, Loc loc) { return Binding(v, loc); }

void Lowerer::FlattenInit(Expr* e, std::vector<Slot>* out) {
  if (e->kind == ExprKind::InitList) {
    for (Expr* a : e->args) FlattenInit(a, out);
    return;
  }
  Value v = LowerExpr(e);
  for (auto& s : v.s) out->push_back(s);
}

Value Lowerer::InitValue(const Type& t, Expr* init) {
  if (!init) {
    Value z = Const(t, std::vector<float>(ScalarCount(t), 0.0f));
    return z;
  }
  if (init->kind == ExprKind::InitList) {
    Value r;
    r.type = t;
    FlattenInit(init, &r.s);
    r.s.resize(ScalarCount(t), Slot::K(0));
    // Each scalar converts to the base type of its place (int truncation, bool).
    return r;
  }
  if (init->kind == ExprKind::SamplerState || init->kind == ExprKind::Compile) {
    Value r;
    r.type = t;
    return r;
  }
  Value v = LowerExpr(init);
  if (v.type.IsNumeric() && t.IsNumeric()) return Convert(v, t);
  if (v.n() == int(ScalarCount(t)) || v.sampler) {
    v.type = t;
    return v;
  }
  return Convert(v, t);
}

bool Lowerer::GetLRef(Expr* e, LRef* out) {
  switch (e->kind) {
    case ExprKind::Name: {
      out->var = e->var;
      out->type = e->var->type;
      Value& b = Binding(e->var, e->loc);
      out->idx.clear();
      for (int i = 0; i < b.n(); ++i) out->idx.push_back(i);
      return true;
    }
    case ExprKind::Member: {
      LRef base;
      if (!GetLRef(e->args[0], &base)) return false;
      out->var = base.var;
      out->type = e->type;
      out->idx.clear();
      if (e->is_swizzle) {
        for (int i = 0; i < e->swizzle_count; ++i) out->idx.push_back(base.idx[size_t(e->swizzle[i])]);
      } else {
        const StructDef* st = base.type.st;
        uint32_t off = 0;
        for (int m = 0; m < e->member; ++m) off += ScalarCount(st->members[size_t(m)].type);
        uint32_t n = ScalarCount(st->members[size_t(e->member)].type);
        for (uint32_t i = 0; i < n; ++i) out->idx.push_back(base.idx[off + i]);
      }
      return true;
    }
    case ExprKind::Index: {
      LRef base;
      if (!GetLRef(e->args[0], &base)) return false;
      Value iv = LowerExpr(e->args[1]);
      if (!iv.AllConst()) {
        Fail(DiagId::Unsupported, e->loc, "writing through a non-constant index is not supported");
        return false;
      }
      int i = int(iv.s[0].ConstValue());
      int count = int(SubscriptCount(base.type)), size = int(ScalarCount(SubscriptType(base.type)));
      if (i < 0 || i >= count) {
        Fail(DiagId::TypeMismatch, e->args[1]->loc, ": array index out of bounds");
        return false;
      }
      out->var = base.var;
      out->type = e->type;
      out->idx.assign(base.idx.begin() + i * size, base.idx.begin() + (i + 1) * size);
      return true;
    }
    default:
      return false;
  }
}

Value Lowerer::ReadLRef(const LRef& r) {
  Value& b = Binding(r.var, Loc{});
  Value v;
  v.type = r.type;
  for (int i : r.idx) v.s.push_back(b.s[size_t(i)]);
  if (b.sampler) v.sampler = b.sampler;
  return v;
}

void Lowerer::WriteLRef(const LRef& r, const Value& value) {
  if (ActiveIsFalse()) return;
  Value v = value;
  if (v.n() == 1 && r.idx.size() > 1) v = Splat(v, int(r.idx.size()));
  v.s.resize(r.idx.size(), Slot::K(0));
  if (!ActiveIsTrue()) v = Select(Active(), v, ReadLRef(r));
  Value& b = Binding(r.var, Loc{});
  for (size_t i = 0; i < r.idx.size(); ++i) b.s[size_t(r.idx[i])] = v.s[i];
  if (value.sampler) b.sampler = value.sampler;
}

Value Lowerer::Active() {
  if (unpredicated_) return Scalar(1.0f);
  if (active_cached_version_ == active_version_) return active_cache_;
  Value a = Scalar(1.0f);
  for (const Value& c : conds_) a = And(a, c);
  for (const FuncCtx& f : funcs_) a = And(a, NotV(f.returned));
  for (const LoopCtx& l : loops_) a = And(a, Mul(NotV(l.broken), NotV(l.continued)));
  active_cache_ = a;
  active_cached_version_ = active_version_;
  return a;
}

// >>expressions

Value Lowerer::LowerConstruct(const Type& t, const std::vector<Value>& args) {
  Value r;
  r.type = t;
  if (args.size() == 1 && args[0].n() == 1) return Convert(args[0], t);
  for (const Value& a : args) {
    Value c = a;
    if (a.type.IsNumeric() && a.type.base != t.base) c = Convert(a, a.type.WithBase(t.base));
    for (auto& s : c.s) r.s.push_back(s);
  }
  r.s.resize(size_t(t.Components()), Slot::K(0));
  return r;
}

bool Lowerer::Spend(Loc loc) {
  if (++work_ <= kMaxWork) return true;
  if (work_ == kMaxWork + 1)
    Fail(DiagId::TooComplex, loc, "shader too complex to compile (loops or calls expand too far)");
  return false;
}

Value Lowerer::LowerExpr(Expr* e) {
  if (!Spend(e->loc)) return Scalar(0);
  if (++depth_ > 400) {
    --depth_;
    Fail(DiagId::TooComplex, e->loc, "expression too complex");
    return Scalar(0);
  }
  Value r;
  switch (e->kind) {
    case ExprKind::IntLit:
      r = Const(Type::Scalar(Base::Int), {float(e->ival)});
      break;
    case ExprKind::FloatLit:
      r = Const(Type::Scalar(Base::Float), {float(e->fval)});
      break;
    case ExprKind::BoolLit:
      r = Const(Type::Scalar(Base::Bool), {e->ival ? 1.0f : 0.0f});
      break;
    case ExprKind::StringLit:
      r.type = Type::Object(Base::String);
      break;
    case ExprKind::Name:
      if (!e->var) {  // only reachable from unchecked effect-state expressions
        Fail(DiagId::Undeclared, e->loc, e->text);
        r = Scalar(0);
        break;
      }
      r = VarValue(e->var, e->loc);
      r.type = e->var->type;
      break;
    case ExprKind::Member: {
      Value b = LowerExpr(e->args[0]);
      if (e->is_swizzle) {
        for (int i = 0; i < e->swizzle_count; ++i)
          r.s.push_back(size_t(e->swizzle[i]) < b.s.size() ? b.s[size_t(e->swizzle[i])] : Slot::K(0));
      } else {
        const StructDef* st = e->args[0]->type.st;
        uint32_t off = 0;
        for (int m = 0; m < e->member; ++m) off += ScalarCount(st->members[size_t(m)].type);
        uint32_t n = ScalarCount(st->members[size_t(e->member)].type);
        for (uint32_t i = 0; i < n && off + i < b.s.size(); ++i) r.s.push_back(b.s[off + i]);
      }
      r.type = e->type;
      break;
    }
    case ExprKind::Index: {
      Value b = LowerExpr(e->args[0]);
      Value iv = LowerExpr(e->args[1]);
      const Type& bt = e->args[0]->type;
      int count = int(SubscriptCount(bt)), size = int(ScalarCount(SubscriptType(bt)));
      r.type = e->type;
      if (b.sampler) {
        r.sampler = b.sampler;
        if (!iv.AllConst()) {
          Fail(DiagId::Unsupported, e->loc, "sampler arrays need a constant index");
          break;
        }
        r.sampler_elem = uint32_t(std::clamp(int(iv.s[0].ConstValue()), 0, count - 1));
        break;
      }
      if (iv.AllConst()) {
        int i = int(iv.s[0].ConstValue());
        if (i < 0 || i >= count) {
          Fail(DiagId::TypeMismatch, e->args[1]->loc, ": array index out of bounds");
          i = 0;
        }
        for (int k = 0; k < size && size_t(i * size + k) < b.s.size(); ++k) r.s.push_back(b.s[size_t(i * size + k)]);
        break;
      }
      // Vertex shaders index uniform arrays through a0: c[a0.x + base].
      bool uniform_array = !prof_.pixel && bt.IsArray() && !b.s.empty() && SubscriptType(bt).IsNumeric();
      for (const Slot& sl : b.s) uniform_array &= sl.kind == Slot::Uniform && sl.var == b.s[0].var;
      if (uniform_array && !constant_mode_) {
        Slot e0 = ResolveUniform(b.s[0]);
        uint32_t rpe = 1;
        for (const UniformLeaf& l : leaves_)
          if (l.var == b.s[0].var && l.reg <= e0.index && e0.index < l.reg + l.regs_per_elem * l.elements)
            rpe = l.regs_per_elem;
        Value addr = Mul(Convert(iv, Type::Scalar(Base::Int)), Scalar(float(rpe)));
        std::vector<Slot> a = {addr.s[0]};
        ResolveUniforms(a);
        if (a[0].kind == Slot::Reg && !a[0].relative) {
          for (int k = 0; k < size; ++k) {
            Slot sk = ResolveUniform(b.s[size_t(k)]);
            sk.relative = true;
            sk.rel_file = a[0].file;
            sk.rel_index = a[0].index;
            sk.rel_comp = a[0].comp;
            r.s.push_back(sk);
          }
          break;
        }
      }
      // Non-constant index: select among the elements (index rounded toward zero).
      if (count > 64) {
        Fail(DiagId::Unsupported, e->loc, "non-constant index into an array of more than 64 elements is not supported");
        break;
      }
      Value idx = Convert(iv, Type::Scalar(Base::Int));
      Value acc;
      acc.s.assign(b.s.begin(), b.s.begin() + size);
      acc.type = e->type;
      for (int k = 1; k < count; ++k) {
        Value el;
        el.type = e->type;
        el.s.assign(b.s.begin() + k * size, b.s.begin() + (k + 1) * size);
        acc = Select(Equal(idx, Scalar(float(k))), el, acc);
      }
      r = acc;
      r.type = e->type;
      break;
    }
    case ExprKind::Call:
      r = LowerCall(e);
      break;
    case ExprKind::Construct: {
      std::vector<Value> args;
      for (Expr* a : e->args) args.push_back(LowerExpr(a));
      r = LowerConstruct(e->type, args);
      break;
    }
    case ExprKind::Cast: {
      Value a = LowerExpr(e->args[0]);
      if (e->type.IsStruct() && a.n() == 1) {
        r.type = e->type;
        r.s.assign(ScalarCount(e->type), a.s[0]);
      } else {
        r = Convert(a, e->type);
      }
      break;
    }
    case ExprKind::Unary: {
      if (e->text == "++" || e->text == "--") {
        LRef l;
        if (!GetLRef(e->args[0], &l)) break;
        Value old = ReadLRef(l);
        Value nv = Add(old, Scalar(e->text == "++" ? 1.0f : -1.0f));
        nv.type = l.type;  // integer + 1 stays an integer: no truncation needed
        WriteLRef(l, nv);
        r = nv;
        break;
      }
      Value a = LowerExpr(e->args[0]);
      if (e->text == "-")
        r = Neg(a);
      else if (e->text == "!")
        r = NotV(ToBool(a));
      else
        r = a;
      r.type = e->type;
      break;
    }
    case ExprKind::Postfix: {
      LRef l;
      if (!GetLRef(e->args[0], &l)) break;
      Value old = ReadLRef(l);
      Value nv = Add(old, Scalar(e->text == "++" ? 1.0f : -1.0f));
      nv.type = l.type;
      WriteLRef(l, nv);
      r = old;
      break;
    }
    case ExprKind::Binary:
      r = LowerBinary(e);
      break;
    case ExprKind::Assign:
      r = LowerAssign(e);
      break;
    case ExprKind::Ternary: {
      Value c = LowerExpr(e->args[0]);
      Value a = LowerExpr(e->args[1]);
      Value b = LowerExpr(e->args[2]);
      Value cb = ToBool(c);
      if (e->type.IsNumeric()) {
        a = Convert(a, e->type);
        b = Convert(b, e->type);
      }
      r = Select(cb, a, b);
      r.type = e->type;
      break;
    }
    case ExprKind::Comma:
      LowerExpr(e->args[0]);
      r = LowerExpr(e->args[1]);
      break;
    default:
      Fail(DiagId::Unsupported, e->loc, "expression not allowed here");
      break;
  }
  if (e->type.IsNumeric() && r.n() == e->type.Components()) r.type = e->type;
  --depth_;
  return r;
}

Value Lowerer::LowerBinary(Expr* e) {
  Value a = LowerExpr(e->args[0]);
  Value b = LowerExpr(e->args[1]);
  Type t;
  bool trunc;
  if (!ArithmeticType(a.type, b.type, &t, &trunc)) return Scalar(0);
  const std::string& op = e->text;
  if (op == "&&" || op == "||") {
    Value x = ToBool(Convert(a, t.WithBase(a.type.base)));
    Value y = ToBool(Convert(b, t.WithBase(b.type.base)));
    Value r = op == "&&" ? Mul(x, y) : Max(x, y);
    r.type = e->type;
    return r;
  }
  Type ot = t.base == Base::Bool ? t.WithBase(Base::Int) : t;
  Value x = Convert(a, ot);
  Value y = Convert(b, ot);
  Value r;
  if (op == "+")
    r = Add(x, y);
  else if (op == "-")
    r = Sub(x, y);
  else if (op == "*")
    r = Mul(x, y);
  else if (op == "/") {
    r = Mul(x, Rcp(y));
    if (x.AllConst() && y.AllConst()) {
      r = x;
      for (size_t i = 0; i < r.s.size(); ++i) r.s[i] = Slot::K(x.s[i].ConstValue() / y.s[i].ConstValue());
    }
    if (IsIntegerBase(ot.base)) r = Trunc(r);
  } else if (op == "%") {
    Value q = Mul(x, Rcp(y));
    if (x.AllConst() && y.AllConst()) {
      q = x;
      for (size_t i = 0; i < q.s.size(); ++i) q.s[i] = Slot::K(x.s[i].ConstValue() / y.s[i].ConstValue());
    }
    r = Sub(x, Mul(y, Trunc(q)));
  } else if (op == "<")
    r = Less(x, y);
  else if (op == ">")
    r = Less(y, x);
  else if (op == "<=")
    r = GreaterEq(y, x);
  else if (op == ">=")
    r = GreaterEq(x, y);
  else if (op == "==")
    r = Equal(x, y);
  else if (op == "!=")
    r = NotV(Equal(x, y));
  r.type = e->type;
  return r;
}

Value Lowerer::LowerAssign(Expr* e) {
  LRef l;
  Value rhs = LowerExpr(e->args[1]);
  if (e->args[0]->kind == ExprKind::Construct) return AssignParts(e->args[0], rhs);
  if (!GetLRef(e->args[0], &l)) return rhs;
  if (e->text != "=") {
    Value old = ReadLRef(l);
    Type t;
    bool trunc;
    ArithmeticType(old.type, rhs.type, &t, &trunc);
    Type ot = t.base == Base::Bool ? t.WithBase(Base::Int) : t;
    Value x = Convert(old, ot), y = Convert(rhs, ot);
    char op = e->text[0];
    if (op == '+')
      rhs = Add(x, y);
    else if (op == '-')
      rhs = Sub(x, y);
    else if (op == '*')
      rhs = Mul(x, y);
    else if (op == '/') {
      rhs = Mul(x, Rcp(y));
      if (IsIntegerBase(ot.base)) rhs = Trunc(rhs);
    } else if (op == '%')
      rhs = Sub(x, Mul(y, Trunc(Mul(x, Rcp(y)))));
    rhs.type = ot;
  }
  Value v = (l.type.IsNumeric() && rhs.type.IsNumeric()) ? Convert(rhs, l.type) : rhs;
  if (v.sampler && !ActiveIsTrue()) {
    // A sampler register is fixed at compile time; it cannot follow a run-time condition.
    Fail(DiagId::Unsupported, e->loc, "a sampler cannot be assigned under a condition");
    return v;
  }
  WriteLRef(l, v);
  v.type = l.type;
  return v;
}

// `float4(a, b) = rhs`: a takes rhs's first components, b the next ones.
Value Lowerer::AssignParts(Expr* target, const Value& rhs) {
  Value all = Convert(rhs, target->type);
  size_t next = 0;
  for (Expr* part : target->args) {
    const size_t n = ScalarCount(part->type);
    LRef l;
    if (!GetLRef(part, &l) || next + n > all.s.size()) return all;
    Value piece;
    piece.type = part->type;
    piece.s.assign(all.s.begin() + std::ptrdiff_t(next), all.s.begin() + std::ptrdiff_t(next + n));
    WriteLRef(l, piece);
    next += n;
  }
  all.type = target->type;
  return all;
}

Value Lowerer::LowerCall(Expr* e) {
  if (e->callee) return CallFunction(e->callee, e->args, e->loc);
  if (e->intrinsic < 0) return Scalar(0);
  std::vector<Value> args;
  for (size_t i = 0; i < e->args.size(); ++i) {
    Intrinsic id = Intrinsic(e->intrinsic);
    if ((id == Intrinsic::SinCos && i > 0) || ((id == Intrinsic::Modf || id == Intrinsic::Frexp) && i == 1)) {
      args.push_back(Scalar(0));
      continue;
    }
    args.push_back(LowerExpr(e->args[i]));
  }
  Value r = LowerIntrinsic(e, args);
  if (e->type.IsNumeric() && r.n() == e->type.Components()) r.type = e->type;
  return r;
}

Value Lowerer::CallFunction(const FuncDecl* f, const std::vector<Expr*>& arg_exprs, Loc loc) {
  Value zero = Const(f->ret.IsVoid() ? Type::Scalar(Base::Float) : f->ret,
                     std::vector<float>(f->ret.IsVoid() ? 0 : ScalarCount(f->ret), 0.0f));
  zero.type = f->ret;
  if (std::find(inline_stack_.begin(), inline_stack_.end(), f) != inline_stack_.end()) {
    Fail(DiagId::Recursion, loc, f->name);
    return zero;
  }
  if (int(inline_stack_.size()) >= kMaxInlineDepth) {
    Fail(DiagId::TooComplex, loc, "function calls nested too deeply");
    return zero;
  }
  if (!f->body) {
    Fail(DiagId::Declaration, loc, "'" + f->name + "': function is declared but not defined");
    return zero;
  }
  std::vector<Value> in_values(f->params.size());
  std::vector<LRef> out_refs(f->params.size());
  for (size_t i = 0; i < f->params.size(); ++i) {
    const VarDecl* p = f->params[i];
    if (i < arg_exprs.size()) {
      if (p->quals & kQualOut && !(p->quals & kQualInOut)) {
        GetLRef(arg_exprs[i], &out_refs[i]);
        in_values[i] = Const(p->type, std::vector<float>(ScalarCount(p->type), 0.0f));
      } else {
        Value v = LowerExpr(arg_exprs[i]);
        if (p->quals & kQualInOut) GetLRef(arg_exprs[i], &out_refs[i]);
        in_values[i] = (p->type.IsNumeric() && v.type.IsNumeric()) ? Convert(v, p->type) : v;
        in_values[i].type = p->type;
      }
    } else {
      in_values[i] = InitValue(p->type, p->init);
    }
  }
  // Save bindings of the callee's own variables (a function may be inlined while a previous
  // inlining of it is still bound, e.g. f(x) + f(y)).
  std::map<const VarDecl*, Value> saved;
  for (size_t i = 0; i < f->params.size(); ++i) env_[f->params[i]] = in_values[i];
  inline_stack_.push_back(f);
  funcs_.push_back({f, zero, Scalar(0), loops_.size()});
  Touch();
  LowerStmt(f->body);
  Value ret = funcs_.back().ret;
  funcs_.pop_back();
  Touch();
  inline_stack_.pop_back();
  for (size_t i = 0; i < f->params.size(); ++i) {
    if (!(f->params[i]->quals & (kQualOut | kQualInOut)) || !out_refs[i].var) continue;
    Value v = env_[f->params[i]];
    if (out_refs[i].type.IsNumeric() && v.type.IsNumeric()) v = Convert(v, out_refs[i].type);
    WriteLRef(out_refs[i], v);
  }
  ret.type = f->ret;
  return ret;
}

// >>statements

void Lowerer::LowerStmt(Stmt* s) {
  if (!s || (failed_ && prog_.code.size() >= kMaxIrInstructions) || !Spend(s->loc)) return;
  if (ActiveIsFalse()) return;
  if (++depth_ > 400) {
    --depth_;
    Fail(DiagId::TooComplex, s->loc, "statements nested too deeply");
    return;
  }
  switch (s->kind) {
    case StmtKind::Block:
      for (Stmt* c : s->body) {
        if (ActiveIsFalse()) break;
        LowerStmt(c);
      }
      break;
    case StmtKind::Decl:
      for (VarDecl* v : s->vars) {
        Value init = InitValue(v->type, v->init);
        if (v->type.IsNumeric() && init.type.IsNumeric()) init = Convert(init, v->type);
        init.type = v->type;
        env_[v] = init;
      }
      break;
    case StmtKind::ExprStmt:
      LowerExpr(s->expr);
      break;
    case StmtKind::If: {
      Value c = ToBool(Comps(LowerExpr(s->expr), 0, 1));
      if (c.AllConst()) {
        if (c.s[0].ConstValue() != 0)
          LowerStmt(s->then);
        else
          LowerStmt(s->els);
        break;
      }
      conds_.push_back(c);
      Touch();
      LowerStmt(s->then);
      if (s->els) {
        conds_.back() = NotV(c);
        Touch();
        LowerStmt(s->els);
      }
      conds_.pop_back();
      Touch();
      break;
    }
    case StmtKind::For:
    case StmtKind::While:
    case StmtKind::Do:
      LowerLoop(s);
      break;
    case StmtKind::Return: {
      if (funcs_.empty()) break;
      for (size_t i = funcs_.back().loops_at_entry; i < loops_.size(); ++i)
        if (loops_[i].dynamic) {
          Fail(DiagId::Unsupported, s->loc, "return inside a loop that is not unrolled is not supported");
          break;
        }
      // Evaluate first: inlined calls grow funcs_ and would move a reference into it.
      Value v;
      if (s->expr) v = LowerExpr(s->expr);
      FuncCtx& fc = funcs_.back();
      if (s->expr) {
        if (fc.fn->ret.IsNumeric() && v.type.IsNumeric()) v = Convert(v, fc.fn->ret);
        v.s.resize(fc.ret.s.size(), Slot::K(0));
        Value a = Active();
        fc.ret = ActiveIsTrue() ? v : Select(a, v, fc.ret);
        fc.ret.type = fc.fn->ret;
      }
      Value a = Active();
      fc.returned = Max(fc.returned, a);
      Touch();
      break;
    }
    case StmtKind::Break:
    case StmtKind::Continue: {
      if (loops_.empty()) break;
      LoopCtx& l = loops_.back();
      Value a = Active();
      if (l.dynamic && s->kind == StmtKind::Break) {
        SyncCarried(l);
        Emit(a.AllConst() ? IrFlow(Opcode::Break)
                          : IrFlow(Opcode::BreakC, {Operand({a.s[0]}), Operand({Slot::K(0)})}, Compare::Ne));
      }
      if (s->kind == StmtKind::Break)
        l.broken = Max(l.broken, a);
      else
        l.continued = Max(l.continued, a);
      Touch();
      break;
    }
    case StmtKind::Discard: {
      if (!prof_.pixel) {
        Fail(DiagId::FeatureNotInProfile, s->loc, "discard is only available in pixel shaders");
        break;
      }
      Value a = Active();
      Value k = Neg(a);
      Emit(IrFlow(Opcode::Texkill, {Operand({k.s[0], k.s[0], k.s[0], k.s[0]})}));
      break;
    }
    case StmtKind::Empty:
      break;
  }
  --depth_;
}

void Lowerer::CollectAssignedExpr(const Expr* e, std::vector<VarDecl*>* out, int depth) {
  if (!e || depth > 64) return;
  auto root = [](const Expr* x) -> VarDecl* {
    while (x && (x->kind == ExprKind::Member || x->kind == ExprKind::Index)) x = x->args[0];
    return x && x->kind == ExprKind::Name ? x->var : nullptr;
  };
  auto add = [&](VarDecl* v) {
    if (v && std::find(out->begin(), out->end(), v) == out->end()) out->push_back(v);
  };
  if (e->kind == ExprKind::Assign || e->kind == ExprKind::Postfix ||
      (e->kind == ExprKind::Unary && (e->text == "++" || e->text == "--")))
    add(root(e->args[0]));
  if (e->kind == ExprKind::Call) {
    if (e->callee) {
      for (size_t i = 0; i < e->args.size() && i < e->callee->params.size(); ++i)
        if (e->callee->params[i]->quals & (kQualOut | kQualInOut)) add(root(e->args[i]));
      // Static globals written by the callee.
      std::vector<VarDecl*> inner;
      CollectAssigned(e->callee->body, &inner, depth + 1);
      for (VarDecl* v : inner)
        if (v->global) add(v);
    } else if (e->intrinsic == int(Intrinsic::SinCos)) {
      add(root(e->args[1]));
      add(root(e->args[2]));
    } else if (e->intrinsic == int(Intrinsic::Modf) || e->intrinsic == int(Intrinsic::Frexp)) {
      add(root(e->args[1]));
    }
  }
  for (const Expr* a : e->args) CollectAssignedExpr(a, out, depth + 1);
}

void Lowerer::CollectAssigned(const Stmt* s, std::vector<VarDecl*>* out, int depth) {
  if (!s || depth > 64) return;
  CollectAssignedExpr(s->expr, out, depth);
  CollectAssignedExpr(s->step, out, depth);
  for (const VarDecl* v : s->vars) CollectAssignedExpr(v->init, out, depth);
  CollectAssigned(s->init, out, depth + 1);
  CollectAssigned(s->then, out, depth + 1);
  CollectAssigned(s->els, out, depth + 1);
  for (const Stmt* c : s->body) CollectAssigned(c, out, depth + 1);
}

bool Lowerer::TryUnroll(Stmt* s) {
  // The condition and the step run without any predicate (break, return, an enclosing
  // `if`) when they write only variables the for-init declares, so the trip count stays
  // constant when the body leaves the loop or the function under a condition.
  std::vector<VarDecl*> own;
  if (s->init && s->init->kind == StmtKind::Decl) own = s->init->vars;
  auto writes_own_only = [&](const Expr* e) {
    std::vector<VarDecl*> written;
    CollectAssignedExpr(e, &written, 0);
    for (VarDecl* v : written)
      if (std::find(own.begin(), own.end(), v) == own.end()) return false;
    return true;
  };
  const bool cond_unpredicated = writes_own_only(s->expr);
  const bool step_unpredicated = writes_own_only(s->step);
  auto lower_unpredicated = [&](Expr* x, bool unpredicated) {
    bool saved = unpredicated_;
    unpredicated_ = unpredicated_ || unpredicated;
    Touch();
    Value v = LowerExpr(x);
    unpredicated_ = saved;
    Touch();
    return v;
  };

  loops_.push_back({false, Scalar(0), Scalar(0), {}, {}});
  Touch();
  bool ok = true;
  for (int iter = 0;; ++iter) {
    if (iter > kMaxUnrollIterations) {
      ok = false;
      break;
    }
    if (!Spend(s->loc)) break;
    if ((s->kind != StmtKind::Do || iter > 0) && s->expr) {
      Value c = ToBool(Comps(lower_unpredicated(s->expr, cond_unpredicated), 0, 1));
      if (!c.AllConst()) {
        ok = false;
        break;
      }
      if (c.s[0].ConstValue() == 0) break;
    }
    loops_.back().continued = Scalar(0);
    Touch();
    LowerStmt(s->then);
    if (failed_ && prog_.code.size() >= kMaxIrInstructions) break;
    loops_.back().continued = Scalar(0);
    Touch();
    const Value& br = loops_.back().broken;
    bool all_broken = br.AllConst() && br.s[0].ConstValue() != 0;
    if (all_broken) break;
    if (s->step) lower_unpredicated(s->step, step_unpredicated);
    if (!s->expr && s->kind != StmtKind::Do) {
      // for (;;) without a condition ends only through break
      const Value& b2 = loops_.back().broken;
      if (!(b2.AllConst() && b2.s[0].ConstValue() == 0)) {
        // conditional breaks only: cannot bound the trip count
        ok = false;
        break;
      }
    }
  }
  loops_.pop_back();
  Touch();
  return ok;
}

void Lowerer::SyncCarried(LoopCtx& l) {
  gather_cache_.clear();
  for (size_t k = 0; k < l.carried.size(); ++k) {
    Value& b = Binding(l.carried[k], Loc{});
    const std::vector<Slot>& regs = l.carried_regs[k];
    for (size_t first = 0; first < regs.size(); first += 4) {
      size_t n = std::min<size_t>(4, regs.size() - first);
      uint8_t mask = 0;
      std::vector<Slot> src(4, Slot::K(0));
      bool any = false;
      for (size_t i = 0; i < n; ++i) {
        if (SameSlot(b.s[first + i], regs[first + i])) continue;
        mask |= uint8_t(1u << i);
        src[i] = b.s[first + i];
        any = true;
      }
      if (!any) continue;
      // Positions not written take a copy of a written one so the operand stays gatherable.
      int w = 0;
      while (!((mask >> w) & 1u)) ++w;
      for (size_t i = 0; i < 4; ++i)
        if (!((mask >> i) & 1u)) src[i] = src[size_t(w)];
      Emit(IrTemp(Opcode::Mov, regs[first].index, mask, {Operand(src)}));
    }
    b.s = regs;
  }
}

void Lowerer::LowerDynamicLoop(Stmt* s) {
  uint32_t dynamic_loops = 0;
  for (const LoopCtx& l : loops_) dynamic_loops += l.dynamic;
  if (dynamic_loops >= prof_.loop_depth) {
    Fail(DiagId::LoopNotConstant, s->loc,
         "loops that are not unrolled may nest at most " + std::to_string(prof_.loop_depth) + " deep in " + prof_.name);
    return;
  }
  LoopCtx l{true, Scalar(0), Scalar(0), {}, {}};
  CollectAssigned(s->then, &l.carried, 0);
  CollectAssignedExpr(s->expr, &l.carried, 0);
  CollectAssignedExpr(s->step, &l.carried, 0);
  for (VarDecl* v : l.carried) {
    Value& b = Binding(v, s->loc);
    std::vector<Slot> regs;
    for (size_t first = 0; first < b.s.size(); first += 4) {
      size_t n = std::min<size_t>(4, b.s.size() - first);
      uint32_t d = NewVreg();
      IrInst mv = IrTemp(Opcode::Mov, d, uint8_t((1u << n) - 1),
                         {Operand(std::vector<Slot>(b.s.begin() + long(first), b.s.begin() + long(first + n)))});
      Emit(mv);
      for (size_t i = 0; i < n; ++i) regs.push_back(Slot::R(RegFile::Temp, mv.dindex, int(i)));
    }
    b.s = regs;
    l.carried_regs.push_back(regs);
  }
  // rep i#: at most 255 iterations (the profile's limit); the condition breaks out.
  uint32_t ireg = uint32_t(prog_.int_literals.size());
  prog_.int_literals.push_back({255, 0, 1, 0});
  Emit(IrFlow(Opcode::Rep, {IrReg(RegFile::ConstInt, ireg)}));
  loops_.push_back(l);
  Touch();
  auto break_unless = [&](Expr* cond) {
    Value c = ToBool(Comps(LowerExpr(cond), 0, 1));
    if (c.AllConst() && c.s[0].ConstValue() != 0) return;
    Emit(c.AllConst() ? IrFlow(Opcode::Break)
                      : IrFlow(Opcode::BreakC, {Operand({c.s[0]}), Operand({Slot::K(0)})}, Compare::Eq));
  };
  if (s->kind != StmtKind::Do && s->expr) break_unless(s->expr);
  LowerStmt(s->then);
  loops_.back().continued = Scalar(0);
  loops_.back().broken = Scalar(0);
  Touch();
  if (s->step) LowerExpr(s->step);
  SyncCarried(loops_.back());
  if (s->kind == StmtKind::Do && s->expr) break_unless(s->expr);
  Emit(IrFlow(Opcode::EndRep));
  LoopCtx done = loops_.back();
  loops_.pop_back();
  Touch();
  for (size_t k = 0; k < done.carried.size(); ++k) Binding(done.carried[k], s->loc).s = done.carried_regs[k];
}

namespace {

// Whether a statement holds a return of its own function (calls are not looked into).
bool ReturnsFrom(const Stmt* s) {
  if (!s) return false;
  if (s->kind == StmtKind::Return) return true;
  for (const Stmt* c : s->body)
    if (ReturnsFrom(c)) return true;
  return ReturnsFrom(s->init) || ReturnsFrom(s->then) || ReturnsFrom(s->els);
}

}  // namespace

void Lowerer::LowerLoop(Stmt* s) {
  if (s->init) LowerStmt(s->init);
  size_t code_size = prog_.code.size();
  auto env = env_;
  uint32_t vregs = prog_.vregs;
  size_t int_lits = prog_.int_literals.size();
  bool was_failed = failed_;
  // Unrolled, unless the unrolled loop alone would not fit the profile's instruction slots
  // and a dynamic loop can take it instead (no [unroll], dynamic flow control, no return).
  const bool dynamic_possible = prof_.dynamic_flow && !s->unroll_hint && !ReturnsFrom(s->then);
  if (TryUnroll(s) && !(dynamic_possible && prog_.code.size() - code_size > prof_.slots)) return;
  prog_.code.resize(code_size);
  env_ = env;
  prog_.vregs = vregs;
  prog_.int_literals.resize(int_lits);
  gather_cache_.clear();
  failed_ = was_failed;
  Touch();
  if (!prof_.dynamic_flow) {
    Fail(DiagId::LoopNotConstant, s->loc,
         std::string("unable to unroll loop: its trip count is not constant; such loops need dynamic flow control "
                     "(vs_2_a, vs_3_0, ps_3_0), not ") +
             prof_.name);
    return;
  }
  LowerDynamicLoop(s);
}

}  // namespace lumaveil::hlsl
