// The device's entry: a program is compiled once per distinct bytecode, its slot fills in the
// background, and an executor bound with the slot runs the compiled function.
#include <gtest/gtest.h>

#include <cstring>

#include "assemble.h"
#include "jit.h"

namespace lumaveil::shader::jit {
namespace {

Program Decoded(const std::vector<uint32_t>& words) {
  Program p;
  std::string error;
  EXPECT_TRUE(Program::Decode(words.data(), words.size(), &p, &error)) << error;
  return p;
}

TEST(Request, CompilesEachBytecodeOnceAndFillsItsSlot) {
  if (ConfiguredMode() == Mode::Off) GTEST_SKIP() << "LUMAVEIL_JIT=0";
  AssembleResult a = Assemble("vs_3_0\ndcl_position v0\ndcl_position o0\nmul o0, v0, c0\n");
  AssembleResult b = Assemble("vs_3_0\ndcl_position v0\ndcl_position o0\nadd o0, v0, c0\n");
  ASSERT_TRUE(a.ok && b.ok);
  Program pa = Decoded(a.words), pb = Decoded(b.words);
  const CompiledSlot* slot = Request(a.words.data(), a.words.size(), pa);
  Program again = Decoded(a.words);
  EXPECT_EQ(Request(a.words.data(), a.words.size(), again), slot);  // another program, same code
  const CompiledSlot* other = Request(b.words.data(), b.words.size(), pb);
  EXPECT_NE(other, slot);
  WaitForCompiles();
  ASSERT_NE(slot->run.load(), nullptr);
  ASSERT_NE(other->run.load(), nullptr);

  // Bound with the slot, Run takes the compiled path: visible here by passing the executor
  // one slot and checking it computes the other program's result.
  float c[4] = {2, 3, 4, 5};
  ConstantSet k{c, 1, nullptr, 0, nullptr, 0};
  LaneVec in, out;
  for (int comp = 0; comp < 4; ++comp)
    for (int l = 0; l < kLanes; ++l) in.v[comp][l] = float(l + comp);
  Executor e;
  e.Bind(&pa, k, nullptr, other);
  EXPECT_EQ(e.Run(&in, &out, kAllLanes), kAllLanes);
  for (int comp = 0; comp < 4; ++comp)
    for (int l = 0; l < kLanes; ++l) EXPECT_EQ(out.v[comp][l], float(l + comp) + c[comp]);
}

}  // namespace
}  // namespace lumaveil::shader::jit
