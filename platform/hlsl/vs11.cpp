// The vs_1_1 instruction set (see vs11.h).
#include "vs11.h"

#include <cstring>

namespace lumaveil::hlsl {

namespace {

constexpr float kPi = 3.14159265358979f;

// sin(t) = t * P(t * t) on [-pi, pi): the Taylor series to t^15 (error below 1e-6 there).
// kSinSeries[k] is the coefficient of (t * t)^k in P.
constexpr float kSinSeries[8] = {1.0f,          -1.0f / 6,        1.0f / 120,           -1.0f / 5040,
                                 1.0f / 362880, -1.0f / 39916800, 1.0f / 6227020800.0f, -1.0f / 1307674368000.0f};

class Vs11 {
 public:
  explicit Vs11(IrProgram& prog) : prog_(prog) {}

  void Run() {
    std::vector<IrInst> code = std::move(prog_.code);
    prog_.code.clear();
    for (const IrInst& in : code) Lower(in);
  }

 private:
  uint32_t Temp() { return prog_.vregs++; }
  void Emit(const IrInst& in) { prog_.code.push_back(in); }

  // The literal register holding v (shared with an identical one).
  IrSrc Literal(float x, float y, float z, float w) {
    const std::array<float, 4> v = {x, y, z, w};
    size_t i = 0;
    while (i < prog_.literals.size() && std::memcmp(prog_.literals[i].data(), v.data(), 16) != 0) ++i;
    if (i == prog_.literals.size()) prog_.literals.push_back(v);
    return IrReg(RegFile::Const, kLiteralBase + uint32_t(i));
  }

  // `s` read through a further swizzle: position i reads what position p[i] of s reads.
  static IrSrc Swizzled(IrSrc s, int p0, int p1, int p2, int p3) {
    const uint8_t old[4] = {s.swz[0], s.swz[1], s.swz[2], s.swz[3]};
    const int p[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) s.swz[i] = old[p[i]];
    return s;
  }
  static IrSrc Replicated(IrSrc s, int p) { return Swizzled(s, p, p, p, p); }
  static IrSrc Negated(IrSrc s) {
    s.mod = s.mod == SrcMod::Negate ? SrcMod::None : SrcMod::Negate;
    return s;
  }
  static IrSrc Reg(uint32_t v) { return IrReg(RegFile::Temp, v); }
  // An instruction writing the destination of `in` with its mask.
  static IrInst Like(const IrInst& in, Opcode op, std::initializer_list<IrSrc> src) {
    IrInst out = IrWrite(op, in.dfile, in.dindex, in.mask, src);
    out.sat = in.sat;
    return out;
  }

  void Lower(const IrInst& in) {
    const IrSrc a = in.src[0], b = in.src[1], c = in.src[2];
    switch (in.op) {
      case Opcode::Mova: {  // vs_1_1 loads a0 with mov
        IrInst mov = in;
        mov.op = Opcode::Mov;
        Emit(mov);
        return;
      }
      case Opcode::Abs:
        Emit(Like(in, Opcode::Max, {a, Negated(a)}));
        return;
      case Opcode::Lrp: {  // a * (b - c) + c
        const uint32_t t = Temp();
        Emit(IrTemp(Opcode::Add, t, in.mask, {b, Negated(c)}));
        Emit(Like(in, Opcode::Mad, {a, Reg(t), c}));
        return;
      }
      case Opcode::Sgn: {  // (-a < a) - (a < -a)
        const uint32_t pos = Temp(), neg = Temp();
        Emit(IrTemp(Opcode::Slt, pos, in.mask, {Negated(a), a}));
        Emit(IrTemp(Opcode::Slt, neg, in.mask, {a, Negated(a)}));
        Emit(Like(in, Opcode::Add, {Reg(pos), Negated(Reg(neg))}));
        return;
      }
      case Opcode::Pow: {  // 2^(log2|a| * b)
        const uint32_t t = Temp();
        Emit(IrTemp(Opcode::Log, t, 0x1, {a}));
        Emit(IrTemp(Opcode::Mul, t, 0x1, {Reg(t), Replicated(b, 0)}));
        Emit(Like(in, Opcode::Exp, {Reg(t)}));
        return;
      }
      case Opcode::Nrm: {  // a * rsq(a.xyz . a.xyz)
        const uint32_t t = Temp();
        Emit(IrTemp(Opcode::Dp3, t, 0x1, {a, a}));
        Emit(IrTemp(Opcode::Rsq, t, 0x1, {Reg(t)}));
        Emit(Like(in, Opcode::Mul, {a, Replicated(Reg(t), 0)}));
        return;
      }
      case Opcode::Crs: {  // a.yzx * b.zxy - a.zxy * b.yzx
        const uint32_t t = Temp();
        Emit(IrTemp(Opcode::Mul, t, in.mask, {Swizzled(a, 1, 2, 0, 3), Swizzled(b, 2, 0, 1, 3)}));
        Emit(Like(in, Opcode::Mad, {Negated(Swizzled(a, 2, 0, 1, 3)), Swizzled(b, 1, 2, 0, 3), Reg(t)}));
        return;
      }
      case Opcode::Frc:
        LowerFrc(in);
        return;
      case Opcode::SinCos:
        LowerSinCos(in);
        return;
      default:
        Emit(in);
        return;
    }
  }

  // frc writes .y or .xy: the components asked for are computed two at a time in a temporary.
  void LowerFrc(const IrInst& in) {
    if (in.mask == 0x2 || in.mask == 0x3) {
      Emit(in);
      return;
    }
    int comps[4], n = 0;
    for (int i = 0; i < 4; ++i)
      if ((in.mask >> i) & 1u) comps[n++] = i;
    for (int k = 0; k < n; k += 2) {
      const int c0 = comps[k], c1 = k + 1 < n ? comps[k + 1] : c0;
      const uint32_t t = Temp();
      Emit(IrTemp(Opcode::Frc, t, 0x3, {Swizzled(in.src[0], c0, c1, c1, c1)}));
      IrSrc from = Reg(t);
      from.swz[c0] = 0;
      from.swz[c1] = c1 == c0 ? 0 : 1;
      IrInst mov = IrWrite(Opcode::Mov, in.dfile, in.dindex, uint8_t((1u << c0) | (1u << c1)), {from});
      mov.sat = in.sat;
      Emit(mov);
    }
  }

  // cos into .x, sin into .y: both angles reduced to [-pi, pi) (cos(x) = sin(x + pi/2)), then
  // the sine series.
  void LowerSinCos(const IrInst& in) {
    const IrSrc x = Replicated(in.src[0], 0);
    const IrSrc scale = Literal(0.5f / kPi, 0.75f, 0.5f, 2 * kPi);
    const IrSrc series_hi = Literal(kPi, kSinSeries[7], kSinSeries[6], kSinSeries[5]);
    const IrSrc series_lo = Literal(kSinSeries[4], kSinSeries[3], kSinSeries[2], kSinSeries[1]);
    const uint32_t t = Temp(), q = Temp(), p = Temp();
    Emit(IrTemp(Opcode::Mad, t, 0x3, {x, Replicated(scale, 0), Swizzled(scale, 1, 2, 2, 2)}));
    Emit(IrTemp(Opcode::Frc, t, 0x3, {Reg(t)}));
    Emit(IrTemp(Opcode::Mad, t, 0x3, {Reg(t), Replicated(scale, 3), Negated(Replicated(series_hi, 0))}));
    Emit(IrTemp(Opcode::Mul, q, 0x3, {Reg(t), Reg(t)}));
    Emit(IrTemp(Opcode::Mad, p, 0x3, {Reg(q), Replicated(series_hi, 1), Replicated(series_hi, 2)}));
    Emit(IrTemp(Opcode::Mad, p, 0x3, {Reg(p), Reg(q), Replicated(series_hi, 3)}));
    for (int k = 0; k < 4; ++k) Emit(IrTemp(Opcode::Mad, p, 0x3, {Reg(p), Reg(q), Replicated(series_lo, k)}));
    Emit(IrTemp(Opcode::Mad, p, 0x3, {Reg(p), Reg(q), Replicated(Literal(1, 1, 1, 1), 0)}));
    Emit(Like(in, Opcode::Mul, {Reg(p), Reg(t)}));
  }

  IrProgram& prog_;
};

}  // namespace

void LowerToVs11(IrProgram& prog) { Vs11(prog).Run(); }

}  // namespace lumaveil::hlsl
