// The program cache and its compile thread (see jit.h). LLVM starts lazily on that thread,
// so start-up never waits for it and the drawing thread keeps interpreting meanwhile.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "jit.h"
#include "session.h"

namespace lumaveil::shader::jit {

namespace {

// Compiles shader programs to native code on one background thread, once per distinct bytecode. A
// request finds or creates a cache entry and queues it; the thread takes entries in order,
// compiles each without holding the lock and publishes the function pointer in the entry's slot.
// The mutex guards the map, queue and flags, while the slot itself is atomic. A failed compile
// leaves the slot null, so the program stays interpreted.
class Compiler {
 public:
  // The inner scope releases the mutex before join, because the thread must take it again to see
  // stop_ or to finish its current compile. Queued programs are dropped; one being compiled is
  // waited for.
  ~Compiler() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
      queue_.clear();
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // The whole bytecode is the key, so a repeated program gets the same slot and is not queued
  // again. Entries are never erased and sit behind unique_ptr, so the returned address stays valid
  // as the map grows.
  const CompiledSlot* Request(const uint32_t* words, size_t count, const Program& program, bool wait) {
    std::unique_lock<std::mutex> lock(mu_);
    std::unique_ptr<Entry>& entry = entries_[std::vector<uint32_t>(words, words + count)];
    if (!entry) {
      entry = std::make_unique<Entry>();
      entry->program = program;
      queue_.push_back(entry.get());
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
      work_.notify_one();
    }
    Entry* e = entry.get();
    // done is set after a failed compile too, so this wait can end with the slot still null.
    if (wait) done_.wait(lock, [&] { return e->done; });
    return &e->slot;
  }

  void WaitAll() {
    std::unique_lock<std::mutex> lock(mu_);
    // The queue is already empty while its last entry compiles, hence the busy_ test.
    done_.wait(lock, [&] { return queue_.empty() && !busy_; });
  }

 private:
  struct Entry {
    CompiledSlot slot;
    Program program;  // the compile thread's own copy
    bool done = false;
  };

  void Loop() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      Entry* e = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      if (Session* s = session()) {
        std::string why;
        bool llvm_failed = false;
        if (CompiledBatch run = s->Compile(e->program, &why, Session::Precision::Fast, &llvm_failed))
          e->slot.run.store(run, std::memory_order_release);
        else if (llvm_failed)
          std::fprintf(stderr, "lumaveil: shader JIT failed (%s); the program runs in the interpreter\n", why.c_str());
      }
      lock.lock();
      e->done = true;
      busy_ = false;
      done_.notify_all();
    }
  }

  // Created on first use, on the compile thread.
  Session* session() {
    // A failed creation is remembered, so it is tried and reported only once.
    if (session_ || session_failed_) return session_.get();
    const char* forced = std::getenv("LUMAVEIL_JIT_ISA");
    Isa isa;
    std::string error;
    if (!SelectIsa(forced ? forced : "", &isa, &error)) std::fprintf(stderr, "lumaveil: %s\n", error.c_str());
    session_ = Session::Create(isa, &error);
    if (!session_) {
      session_failed_ = true;
      std::fprintf(stderr, "lumaveil: shader JIT unavailable (%s); shaders run in the interpreter\n", error.c_str());
    }
    return session_.get();
  }

  std::mutex mu_;
  std::condition_variable work_, done_;
  std::map<std::vector<uint32_t>, std::unique_ptr<Entry>> entries_;
  std::deque<Entry*> queue_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
  std::unique_ptr<Session> session_;  // used only by the compile thread
  bool session_failed_ = false;
};

Compiler& TheCompiler() {
  static Compiler compiler;
  return compiler;
}

}  // namespace

// The environment is read once; unset, or any value but "0" and "sync", means Background.
Mode ConfiguredMode() {
  static const Mode mode = [] {
    const char* v = std::getenv("LUMAVEIL_JIT");
    if (v && std::strcmp(v, "0") == 0) return Mode::Off;
    if (v && std::strcmp(v, "sync") == 0) return Mode::Sync;
    return Mode::Background;
  }();
  return mode;
}

const CompiledSlot* Request(const uint32_t* words, size_t word_count, const Program& program) {
  const Mode mode = ConfiguredMode();
  if (mode == Mode::Off) return nullptr;
  return TheCompiler().Request(words, word_count, program, mode == Mode::Sync);
}

void WaitForCompiles() {
  if (ConfiguredMode() != Mode::Off) TheCompiler().WaitAll();
}

}  // namespace lumaveil::shader::jit
