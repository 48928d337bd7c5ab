// lumaveil-fxc: compiles an effect file with the platform's HLSL compiler.
//
//   lumaveil-fxc [--disasm] [--compat] [--define NAME=VALUE]... FILE.fx
//   lumaveil-fxc --asm [--define NAME=VALUE]... FILE.asm
//
// Prints the compiler's messages (file(line,col): error Xnnnn: ...) and exits non-zero when
// the effect has errors. --disasm lists every technique, pass and shader as assembly;
// --compat compiles with D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY (fxc's /Gec).
// --asm assembles a vs/ps assembly file (after preprocessing) and prints its disassembly.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "asm_preprocess.h"
#include "assemble.h"
#include "hlsl.h"
#include "interpreter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: lumaveil-fxc [--disasm | --asm] [--compat] [--define NAME=VALUE]... FILE\n");
  return 2;
}

const char* StateKindName(lumaveil::hlsl::StateKind k) {
  using lumaveil::hlsl::StateKind;
  switch (k) {
    case StateKind::RenderState:
      return "render state";
    case StateKind::SamplerState:
      return "sampler state";
    case StateKind::TextureStage:
      return "texture stage state";
    case StateKind::Texture:
      return "texture";
    case StateKind::Sampler:
      return "sampler";
    case StateKind::VertexShader:
      return "vertex shader";
    case StateKind::PixelShader:
      return "pixel shader";
    case StateKind::Transform:
      return "transform";
    case StateKind::LightEnable:
      return "light enable";
    case StateKind::Light:
      return "light";
    case StateKind::Material:
      return "material";
  }
  return "?";
}

std::string ValueText(const lumaveil::hlsl::EffectDesc& fx, const lumaveil::hlsl::StateValue& v) {
  using Kind = lumaveil::hlsl::StateValue::Kind;
  switch (v.kind) {
    case Kind::Null:
      return "NULL";
    case Kind::Shader:
      return "shader " + std::to_string(v.shader);
    case Kind::Parameter:
      return "<" + fx.parameters[v.parameter].name + ">";
    case Kind::Expression:
      return v.expression_scalars == 1   ? "expression of parameters (preshader o0.x)"
             : v.expression_scalars <= 4 ? "expression of parameters (preshader o0)"
                                         : "expression of parameters (preshader o0..o3)";
    case Kind::Constant: {
      std::string s;
      for (uint32_t w : v.words) {
        if (!s.empty()) s += ", ";
        if (v.is_float) {
          float f;
          std::memcpy(&f, &w, 4);
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g", double(f));
          s += buf;
        } else {
          s += std::to_string(w);
        }
      }
      return s;
    }
  }
  return "?";
}

void PrintBindings(const std::vector<lumaveil::hlsl::ConstantBinding>& constants) {
  for (const auto& c : constants)
    std::printf("//   %-24s c%u..c%u%s\n", c.path.c_str(), c.first_register, c.first_register + c.register_count - 1,
                c.transpose ? " (column_major)" : "");
}

void PrintProgram(const std::vector<uint32_t>& words) {
  lumaveil::shader::Program prog;
  std::string error;
  if (!lumaveil::shader::Program::Decode(words.data(), words.size(), &prog, &error)) {
    std::printf("// %s\n", error.c_str());
    return;
  }
  std::printf("%s", lumaveil::shader::Disassemble(prog).c_str());
}

// A preshader: what it reads, which shader register each output feeds, its code.
void PrintPreshader(const lumaveil::hlsl::Preshader& pre) {
  const bool pixel = pre.bytecode.size() > 0 && (pre.bytecode[0] & 0xFFFF0000u) == 0xFFFF0000u;
  std::printf("// preshader, run on the CPU when parameters change\n");
  PrintBindings(pre.inputs);
  for (size_t k = 0; k < pre.outputs.size(); ++k)
    if (pre.outputs[k] != lumaveil::hlsl::kPreshaderUnread)
      std::printf("//   %s%zu -> c%u\n", pixel ? "oC" : "o", k, pre.outputs[k]);
  PrintProgram(pre.bytecode);
  std::printf("// shader\n");
}

void Disasm(const lumaveil::hlsl::EffectDesc& fx) {
  for (const auto& t : fx.techniques) {
    std::printf("technique %s\n", t.name.c_str());
    for (const auto& p : t.passes) {
      std::printf("  pass %s\n", p.name.c_str());
      for (const auto& s : p.states) {
        std::printf("    %s %u[%u] = %s\n", StateKindName(s.kind), s.state, s.index, ValueText(fx, s.value).c_str());
        if (s.value.kind == lumaveil::hlsl::StateValue::Kind::Expression) {
          PrintBindings(s.value.expression.inputs);
          PrintProgram(s.value.expression.bytecode);
        }
      }
    }
  }
  for (size_t i = 0; i < fx.shaders.size(); ++i) {
    const auto& s = fx.shaders[i];
    std::printf("\n// shader %zu: %s %s, %u instruction slots\n", i, s.profile.c_str(), s.entry.c_str(),
                s.instruction_slots);
    PrintBindings(s.constants);
    for (const auto& sb : s.samplers)
      std::printf("//   %-24s s%u\n", fx.parameters[sb.parameter].name.c_str(), sb.sampler_register);
    if (!s.preshader.bytecode.empty()) PrintPreshader(s.preshader);
    PrintProgram(s.bytecode);
  }
}

// Preprocesses and assembles `source`; prints the messages, then the disassembly.
int AssembleFile(const std::string& source, const lumaveil::hlsl::CompileOptions& opts) {
  lumaveil::hlsl::PreprocessedAssembly pre = lumaveil::hlsl::PreprocessAssembly(source, opts);
  if (!pre.messages.empty()) std::printf("%s\n", pre.messages.c_str());
  if (!pre.ok) return 1;
  lumaveil::shader::AssembleResult r = lumaveil::shader::Assemble(pre.text, opts.fileName);
  if (!r.messages.empty()) std::printf("%s\n", r.messages.c_str());
  if (!r.ok) return 1;
  lumaveil::shader::Program prog;
  std::string error;
  if (!lumaveil::shader::Program::Decode(r.words.data(), r.words.size(), &prog, &error)) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  std::printf("%s", lumaveil::shader::Disassemble(prog).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  lumaveil::hlsl::CompileOptions opts;
  bool disasm = false, assemble = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--disasm") {
      disasm = true;
    } else if (a == "--compat") {
      opts.flags |= lumaveil::hlsl::kFlagBackwardsCompatibility;
    } else if (a == "--asm") {
      assemble = true;
    } else if (a == "--define" || a == "-D") {
      if (++i >= argc) return Usage();
      std::string d = argv[i];
      size_t eq = d.find('=');
      opts.macros.push_back({d.substr(0, eq), eq == std::string::npos ? "1" : d.substr(eq + 1)});
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = a;
    } else {
      return Usage();
    }
  }
  if (file.empty() || (disasm && assemble)) return Usage();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lumaveil-fxc: cannot open '%s'\n", file.c_str());
    return 2;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  opts.fileName = file;
  if (assemble) return AssembleFile(ss.str(), opts);
  lumaveil::hlsl::CompileResult r = lumaveil::hlsl::CompileEffect(ss.str(), opts);
  if (!r.messages.empty()) std::printf("%s\n", r.messages.c_str());
  if (!r.ok) return 1;
  if (disasm) Disasm(r.effect);
  return 0;
}
