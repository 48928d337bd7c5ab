// The effect corpus. Each file carries its own expectations in comments, so a new case
// needs no C++:
//   good/*.fx  must compile; then for each
//     // run: TECHNIQUE PASS vs|ps          select a shader of a pass
//     // set: path = v0 v1 ...              parameter values (dotted paths, arr[i])
//     // in: SEMANTIC = x y z w             shader input
//     // out: SEMANTIC = x y z w            expected output (as many components as given)
//     // killed                             the pixel must be discarded
//   it runs the shader through the interpreter and compares (|d| <= 1e-4 + 1e-4 |expect|).
//     // slots: <= N  (or == N, >= N)       the shader's instruction slots
//     // count: OPCODE == N  (or <= N, >= N) instructions of one opcode (mov, mad, texld...)
//   Also: // define: NAME=VALUE, // flags: rowmajor|compat, and `// expect: warning Xnnnn at LINE,COL`
//   for a warning the compile must report.
//   bad/*.fx  must fail with every `// expect: error|warning Xnnnn at LINE,COL` message and
//   no other error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "corpus_directives.h"
#include "interpreter.h"
#include "opinfo.h"
#include "profiles.h"
#include "run_helpers.h"

namespace lumaveil::hlsl::test {
namespace {

// Checks "<= N" or "== N" against a measured number.
void ExpectBound(const std::string& what, const std::string& bound, int got) {
  std::istringstream in(bound);
  std::string rel;
  int n = -1;
  in >> rel >> n;
  ASSERT_TRUE((rel == "<=" || rel == "==" || rel == ">=") && n >= 0) << what << ": bad bound '" << bound << "'";
  if (rel == "<=")
    EXPECT_LE(got, n) << what;
  else if (rel == ">=")
    EXPECT_GE(got, n) << what;
  else
    EXPECT_EQ(got, n) << what;
}

int CountOpcode(const Shader& s, const std::string& name) {
  shader::Program prog;
  std::string err;
  if (!shader::Program::Decode(s.bytecode.data(), s.bytecode.size(), &prog, &err)) return -1;
  int n = 0;
  for (const shader::Instruction& in : prog.code()) {
    const shader::OpInfo* info = shader::FindOpInfo(in.op);
    n += info && name == info->name;
  }
  return n;
}

class GoodCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodCorpus, CompilesAndRuns) {
  std::string path = CorpusPath("good", GetParam());
  std::string src = ReadFile(path);
  auto dirs = Directives(src);
  CompileOptions opts;
  opts.fileName = path;
  for (auto& [k, v] : dirs) {
    if (k == "define") {
      size_t eq = v.find('=');
      opts.macros.push_back({v.substr(0, eq), eq == std::string::npos ? "1" : v.substr(eq + 1)});
    }
    if (k == "flags" && v == "rowmajor") opts.flags |= kFlagPackMatrixRowMajor;
    if (k == "flags" && v == "compat") opts.flags |= kFlagBackwardsCompatibility;
  }
  CompileResult r = CompileEffect(src, opts);
  ASSERT_TRUE(r.ok) << r.messages;
  // Every shader keeps the rules of its version (validity.h): by the caps of the profile it
  // targets, and so by the device's, which has them all.
  for (const Shader& sh : r.effect.shaders) {
    const Profile& profile = ProfileByName(sh.profile.c_str());
    ASSERT_EQ(profile.name, sh.profile);
    ASSERT_FALSE(sh.bytecode.empty());
    EXPECT_EQ(sh.bytecode[0], profile.version) << sh.entry;
    shader::Program p;
    std::string err;
    EXPECT_TRUE(shader::Program::Decode(sh.bytecode.data(), sh.bytecode.size(), &p, &err, profile.Caps()))
        << sh.entry << " (" << sh.profile << "): " << err;
    EXPECT_TRUE(shader::Program::Decode(sh.bytecode.data(), sh.bytecode.size(), &p, &err)) << sh.entry << ": " << err;
  }
  for (auto& [k, v] : dirs)
    if (k == "expect") {
      std::istringstream e(v);
      std::string kind, code, at, pos;
      e >> kind >> code >> at >> pos;
      std::string want = "(" + pos + "): " + kind + " " + code + ":";
      EXPECT_NE(r.messages.find(want), std::string::npos) << "missing '" << want << "' in:\n" << r.messages;
    }
  const EffectDesc& fx = r.effect;
  Values values(fx);
  const Shader* shader = nullptr;
  std::string what;
  std::map<SemanticKey, Float4> inputs;
  std::vector<std::pair<std::string, std::vector<float>>> expects;
  bool expect_killed = false;
  int runs = 0;
  auto flush = [&]() {
    if (!shader) return;
    ++runs;
    std::string err;
    auto out = RunShader(fx, *shader, values, inputs, &err);
    ASSERT_TRUE(err.empty()) << what << ": " << err;
    bool killed = out.count(kKilled) != 0;
    EXPECT_EQ(killed, expect_killed) << what;
    for (auto& [sem, v] : expects) {
      SemanticKey key;
      ASSERT_TRUE(ParseSemantic(sem, &key)) << what << ": bad semantic " << sem;
      auto it = out.find(key);
      ASSERT_TRUE(it != out.end()) << what << ": no output " << sem;
      for (size_t c = 0; c < v.size() && c < 4; ++c) {
        float got = it->second[c];
        float tol = 1e-4f + 1e-4f * std::fabs(v[c]);
        EXPECT_NEAR(got, v[c], tol) << what << ": " << sem << " component " << c;
      }
    }
  };
  for (auto& [k, v] : dirs) {
    if (k == "run") {
      flush();
      std::istringstream in(v);
      std::string tech, stage;
      int pass = 0;
      in >> tech >> pass >> stage;
      shader = nullptr;
      inputs.clear();
      expects.clear();
      expect_killed = false;
      what = GetParam() + " " + v;
      for (const Technique& t : fx.techniques) {
        if (t.name != tech || pass >= int(t.passes.size())) continue;
        for (const StateAssignment& s : t.passes[size_t(pass)].states) {
          bool want_vs = stage == "vs";
          if (s.kind == (want_vs ? StateKind::VertexShader : StateKind::PixelShader) &&
              s.value.kind == StateValue::Kind::Shader)
            shader = &fx.shaders[s.value.shader];
        }
      }
      ASSERT_TRUE(shader) << what << ": no such shader";
    } else if (k == "set") {
      size_t eq = v.find('=');
      ASSERT_NE(eq, std::string::npos) << v;
      std::string name = Trim(v.substr(0, eq));
      ASSERT_TRUE(values.Set(fx, name, Numbers(v.substr(eq + 1)))) << GetParam() << ": no parameter " << name;
    } else if (k == "in") {
      size_t eq = v.find('=');
      SemanticKey key;
      ASSERT_TRUE(ParseSemantic(Trim(v.substr(0, eq)), &key)) << v;
      std::vector<float> n = Numbers(v.substr(eq + 1));
      Float4 f = {0, 0, 0, 1};
      for (size_t i = 0; i < n.size() && i < 4; ++i) f[i] = n[i];
      inputs[key] = f;
    } else if (k == "out") {
      size_t eq = v.find('=');
      expects.push_back({Trim(v.substr(0, eq)), Numbers(v.substr(eq + 1))});
    } else if (k == "killed") {
      expect_killed = true;
    } else if (k == "slots") {
      ASSERT_TRUE(shader) << GetParam() << ": slots: before any run:";
      ExpectBound(what + " slots", v, int(shader->instruction_slots));
    } else if (k == "count") {
      ASSERT_TRUE(shader) << GetParam() << ": count: before any run:";
      std::string op = v.substr(0, v.find(' '));
      int got = CountOpcode(*shader, op);
      ASSERT_GE(got, 0) << what << ": shader does not decode";
      ExpectBound(what + " count " + op, v.substr(op.size()), got);
    }
  }
  flush();
  EXPECT_GT(runs, 0) << GetParam() << " has no run: directive";
}

std::string NameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.substr(0, info.param.size() - 3);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Files, GoodCorpus, ::testing::ValuesIn(CorpusFiles("good")), NameOf);

class BadCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(BadCorpus, ReportsTheExpectedMessages) {
  std::string src = ReadFile(CorpusPath("bad", GetParam()));
  CompileOptions opts;
  opts.fileName = GetParam();
  CompileResult r = CompileEffect(src, opts);
  EXPECT_FALSE(r.ok);
  std::vector<std::string> lines;
  std::istringstream in(r.messages);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  size_t expected_errors = 0;
  int expectations = 0;
  for (auto& [k, v] : Directives(src)) {
    if (k != "expect") continue;
    ++expectations;
    std::istringstream e(v);
    std::string kind, code, at, pos;
    e >> kind >> code >> at >> pos;
    if (kind == "error") ++expected_errors;
    std::string want = GetParam() + "(" + pos + "): " + kind + " " + code + ":";
    bool found = false;
    for (auto& l : lines) found |= l.compare(0, want.size(), want) == 0;
    EXPECT_TRUE(found) << "missing '" << want << "' in:\n" << r.messages;
  }
  EXPECT_GT(expectations, 0) << GetParam() << " has no expect: directive";
  size_t errors = 0;
  for (auto& l : lines) errors += l.find("): error X") != std::string::npos;
  EXPECT_EQ(errors, expected_errors) << r.messages;
}

INSTANTIATE_TEST_SUITE_P(Files, BadCorpus, ::testing::ValuesIn(CorpusFiles("bad")), NameOf);

}  // namespace
}  // namespace lumaveil::hlsl::test
