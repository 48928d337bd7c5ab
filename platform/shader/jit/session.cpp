// The LLVM side: target machine for the chosen ISA, the O2 pipeline over each program's
// module, ORC's LLJIT for linking and memory, and the runtime functions' addresses.
#include "session.h"

#include <llvm/ExecutionEngine/Orc/ExecutionUtils.h>
#include <llvm/ExecutionEngine/Orc/JITTargetMachineBuilder.h>
#include <llvm/ExecutionEngine/Orc/LLJIT.h>
#include <llvm/ExecutionEngine/Orc/ThreadSafeModule.h>
#include <llvm/IR/Verifier.h>
#include <llvm/Passes/PassBuilder.h>
#include <llvm/Support/TargetSelect.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Target/TargetMachine.h>

#include <mutex>

#include "emitter.h"
#include "runtime.h"

namespace lumaveil::shader::jit {

// Turns one decoded program at a time into a native function. Create sets up a target machine and
// an LLJIT for the chosen ISA and registers the runtime functions, so that later lookups can link
// against them. Compile then has the Emitter build a module, verifies and optimises it, hands it
// to the JIT and looks up the address. The JIT and the name counter are shared by all compiles of
// a session.
struct Session::Impl {
  Isa isa;
  std::unique_ptr<llvm::TargetMachine> tm;  // for the optimiser's cost model
  std::unique_ptr<llvm::orc::LLJIT> jit;
  int next = 0;
};

namespace {

std::string Message(llvm::Error e) {
  std::string s;
  llvm::raw_string_ostream os(s);
  os << e;
  return os.str();
}

// The analysis managers refer to one another through proxies, so all four are registered and
// cross-linked before the pipeline runs. They are declared from loop to module so that they are
// destroyed in the reverse order.
void Optimise(llvm::Module& m, llvm::TargetMachine* tm) {
  llvm::LoopAnalysisManager lam;
  llvm::FunctionAnalysisManager fam;
  llvm::CGSCCAnalysisManager cgam;
  llvm::ModuleAnalysisManager mam;
  llvm::PassBuilder pb(tm);
  pb.registerModuleAnalyses(mam);
  pb.registerCGSCCAnalyses(cgam);
  pb.registerFunctionAnalyses(fam);
  pb.registerLoopAnalyses(lam);
  pb.crossRegisterProxies(lam, fam, cgam, mam);
  pb.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O2).run(m, mam);
}

}  // namespace

Session::Session(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Session::~Session() = default;
const Isa& Session::isa() const { return impl_->isa; }

std::unique_ptr<Session> Session::Create(const Isa& isa, std::string* error) {
  static std::once_flag once;
  static bool ready = false;
  // LLVM's initialisers return true on failure, hence the negations. They run once per process,
  // and later sessions reuse the stored result.
  std::call_once(once, [] { ready = !llvm::InitializeNativeTarget() && !llvm::InitializeNativeTargetAsmPrinter(); });
  if (!ready) {
    *error = "LLVM has no native target";
    return nullptr;
  }
  auto detected = llvm::orc::JITTargetMachineBuilder::detectHost();
  if (!detected) {
    *error = Message(detected.takeError());
    return nullptr;
  }
  llvm::orc::JITTargetMachineBuilder jtmb = std::move(*detected);
  jtmb.setCPU(isa.cpu);
  // Replaces the features detectHost found; otherwise a forced lower ISA would still be compiled
  // with the host's extensions.
  jtmb.getFeatures() = llvm::SubtargetFeatures(isa.features);
  jtmb.setCodeGenOptLevel(llvm::CodeGenOpt::Aggressive);
  // No contraction of a * b + c into fma: results match the interpreter's separate roundings.
  jtmb.getOptions().AllowFPOpFusion = llvm::FPOpFusion::Strict;
  auto impl = std::make_unique<Impl>();
  impl->isa = isa;
  // Must come before the builder is moved into LLJITBuilder below. This machine serves Optimise;
  // the JIT makes its own from the same settings.
  auto tm = jtmb.createTargetMachine();
  if (!tm) {
    *error = Message(tm.takeError());
    return nullptr;
  }
  impl->tm = std::move(*tm);
  auto jit = llvm::orc::LLJITBuilder().setJITTargetMachineBuilder(std::move(jtmb)).create();
  if (!jit) {
    *error = Message(jit.takeError());
    return nullptr;
  }
  impl->jit = std::move(*jit);
  llvm::orc::JITDylib& lib = impl->jit->getMainJITDylib();
  llvm::orc::SymbolMap symbols;
  for (int k = 0; k < kRuntimeSymbolCount; ++k)
    symbols[impl->jit->mangleAndIntern(kRuntimeSymbols[k].name)] =
        llvm::JITEvaluatedSymbol(llvm::pointerToJITTargetAddress(kRuntimeSymbols[k].address),
                                 llvm::JITSymbolFlags::Exported);
  // Defined before any module is added, so calls from compiled code bind to these addresses. The
  // process-wide search added below is asked only for names the library lacks.
  if (llvm::Error e = lib.define(llvm::orc::absoluteSymbols(std::move(symbols)))) {
    *error = Message(std::move(e));
    return nullptr;
  }
  // What code generation itself may call (floorf where the ISA lacks a rounding instruction).
  auto process =
      llvm::orc::DynamicLibrarySearchGenerator::GetForCurrentProcess(impl->jit->getDataLayout().getGlobalPrefix());
  if (!process) {
    *error = Message(process.takeError());
    return nullptr;
  }
  lib.addGenerator(std::move(*process));
  return std::unique_ptr<Session>(new Session(std::move(impl)));
}

// Null has two meanings, told apart by *llvm_failed: false when the Emitter declines the program,
// true when verification, adding the module or the lookup fails. In each case *why holds the
// reason.
CompiledBatch Session::Compile(const Program& program, std::string* why, Precision precision, bool* llvm_failed) {
  Impl& s = *impl_;
  bool failed_here = false;
  bool& failed = llvm_failed ? *llvm_failed : failed_here;
  failed = false;
  // The context must outlive the module. Declared first, it is destroyed last on an early return;
  // on success both move into the JIT together.
  auto ctx = std::make_unique<llvm::LLVMContext>();
  auto module = std::make_unique<llvm::Module>("shader", *ctx);
  // Has to be the JIT's own layout: addIRModule rejects a module whose layout differs.
  module->setDataLayout(s.jit->getDataLayout());
  module->setTargetTriple(s.jit->getTargetTriple().str());
  // The counter advances even when the compile fails, so no name is used twice in the JIT's one
  // library, where a duplicate definition would be an error.
  const std::string name = "lumaveil_shader_" + std::to_string(s.next++);
  // On SSE2 the double-precision vector pow needs 8 registers per value and spills: libm's is
  // faster there (40 against 50 ns per pixel of lumaveil-shader-bench).
  Emitter emitter(program, module.get(), precision == Precision::Fast && s.isa.vector_bits >= 256);
  if (!emitter.Emit(name, why)) return nullptr;
  llvm::Function* fn = module->getFunction(name);
  // Set per function so that the optimiser and the code generator both see the chosen ISA for this
  // function.
  fn->addFnAttr("target-cpu", s.isa.cpu);
  if (!s.isa.features.empty()) fn->addFnAttr("target-features", s.isa.features);
  if (s.isa.vector_bits == 512) {
    // Keep 16 lanes in one zmm register (LLVM otherwise splits 512-bit vectors for AVX-512).
    fn->addFnAttr("prefer-vector-width", "512");
    fn->addFnAttr("min-legal-vector-width", "512");
  }
  std::string broken;
  llvm::raw_string_ostream os(broken);
  // verifyModule returns true when the module is broken. It runs before Optimise because the
  // passes assume valid IR.
  if (llvm::verifyModule(*module, &os)) {
    *why = "internal error, invalid code: " + os.str();
    failed = true;
    return nullptr;
  }
  Optimise(*module, s.tm.get());
  // Gives up ownership of module and context, so fn must not be used from here on; name is a
  // separate string and stays valid for the lookup.
  if (llvm::Error e = s.jit->addIRModule(llvm::orc::ThreadSafeModule(std::move(module), std::move(ctx)))) {
    *why = Message(std::move(e));
    failed = true;
    return nullptr;
  }
  // Code generation and linking happen on this lookup, so their errors surface here rather than
  // from addIRModule.
  auto symbol = s.jit->lookup(name);
  if (!symbol) {
    *why = Message(symbol.takeError());
    failed = true;
    return nullptr;
  }
  return reinterpret_cast<CompiledBatch>(symbol->getAddress());
}

}  // namespace lumaveil::shader::jit
