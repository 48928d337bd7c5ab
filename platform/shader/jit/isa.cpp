// ISA selection from the host's CPU and its features (see isa.h).
#include "isa.h"

#include <llvm/ADT/StringMap.h>
#include <llvm/ADT/Triple.h>
#include <llvm/Support/Host.h>

namespace lumaveil::shader::jit {

namespace {

// Ranks the x86 instruction sets from 1 (sse2) to 3 (avx512) and turns a rank into the CPU name,
// feature string and vector width given to LLVM. SelectIsa starts from the host's entry and
// replaces it only when the forced name is known and ranks no higher than the host. Off x86 there
// are no ranks: the detected CPU and features are used, and no name can be forced.
bool IsX86() {
  llvm::Triple t(llvm::sys::getProcessTriple());
  return t.getArch() == llvm::Triple::x86_64 || t.getArch() == llvm::Triple::x86;
}

int Level(const std::string& name) { return name == "sse2" ? 1 : name == "avx2" ? 2 : name == "avx512" ? 3 : 0; }

// A level needs all its listed features: a CPU with avx512f but not avx512vl drops to 2 if it has
// avx2 and fma, otherwise to 1.
int HostLevel() {
  llvm::StringMap<bool> f;
  llvm::sys::getHostCPUFeatures(f);
  if (f.lookup("avx512f") && f.lookup("avx512bw") && f.lookup("avx512dq") && f.lookup("avx512vl")) return 3;
  if (f.lookup("avx2") && f.lookup("fma")) return 2;
  return 1;
}

Isa Named(int level) {
  switch (level) {
    case 3:
      return {"avx512", "skylake-avx512", "", 512};
    case 2:
      return {"avx2", "haswell", "", 256};
    default:
      return {"sse2", "x86-64", "", 128};
  }
}

Isa Host() {
  if (!IsX86()) {
    llvm::StringMap<bool> f;
    llvm::sys::getHostCPUFeatures(f);
    std::string features;
    for (const auto& kv : f)
      features += (features.empty() ? "" : ",") + std::string(kv.second ? "+" : "-") + kv.first().str();
    return {"native", llvm::sys::getHostCPUName().str(), features, 128};
  }
  // A named CPU of the host's level: the code depends on the ISA only, not on the model.
  return Named(HostLevel());
}

}  // namespace

bool HostSupports(const std::string& name) { return IsX86() && Level(name) > 0 && Level(name) <= HostLevel(); }

bool SelectIsa(const std::string& forced, Isa* out, std::string* error) {
  *out = Host();
  if (forced.empty()) return true;
  if (!IsX86() || Level(forced) == 0) {
    *error = "LUMAVEIL_JIT_ISA=" + forced + " is not one of sse2, avx2, avx512 on this machine";
    return false;
  }
  // Forcing avx512 on a level 2 host ends here (3 > 2), with *out still the avx2 entry written at
  // the top.
  if (!HostSupports(forced)) {
    *error = "LUMAVEIL_JIT_ISA=" + forced + " is beyond this processor; using " + out->name;
    return false;
  }
  *out = Named(Level(forced));
  return true;
}

}  // namespace lumaveil::shader::jit
