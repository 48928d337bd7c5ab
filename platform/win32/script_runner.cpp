// Feeds parsed LUMAVEIL_SCRIPT actions into SDL's event queue, so the window procedure sees
// exactly the messages a user's input would cause. Pointer positions are tracked here in client
// coordinates of the target window (the active one, else the first visible one).
#include "script.h"
#include "state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumaveil::win32 {
namespace {

struct Runner {
  bool installed = false;             // by main(), a test, or lazily from LUMAVEIL_SCRIPT
  std::vector<ScriptAction> actions;  // without shots
  std::map<uint64_t, std::vector<std::string>> shots;
  size_t next = 0;
  bool pointer_known = false;
  int x = 0, y = 0;    // pointer, client coordinates
  Uint32 buttons = 0;  // SDL_BUTTON masks held by the script
};

Runner& S() {
  static Runner runner;
  return runner;
}

std::shared_ptr<Window> Target() {
  if (auto w = LookupWindow(ActiveWindow())) return w;
  for (auto& w : AllWindows())
    if (w->visible) return w;
  return nullptr;
}

void PushWindowEvent(Uint32 id, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = id;
  e.window.event = what;
  SDL_PushEvent(&e);
}

void PushKey(Uint32 id, SDL_Scancode sc, bool down, Uint16 mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = id;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod | KMOD_NUM;
  SDL_PushEvent(&e);
}

void PushMotion(Uint32 id, int dx, int dy) {
  Runner& r = S();
  r.x += dx;
  r.y += dy;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.windowID = id;
  e.motion.state = r.buttons;
  e.motion.x = r.x;
  e.motion.y = r.y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
}

void PushButton(Uint32 id, int button, bool down) {
  Runner& r = S();
  if (down)
    r.buttons |= SDL_BUTTON(button);
  else
    r.buttons &= ~Uint32(SDL_BUTTON(button));
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.windowID = id;
  e.button.button = Uint8(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = r.x;
  e.button.y = r.y;
  SDL_PushEvent(&e);
}

void Deliver(const ScriptAction& a) {
  auto w = Target();
  if (!w) return;
  Runner& r = S();
  Uint32 id = w->sdl_id;
  int cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  if (!r.pointer_known) {
    r.x = cw / 2;
    r.y = ch / 2;
    r.pointer_known = true;
  }
  switch (a.kind) {
    case ScriptKind::Key: {
      // Modifiers go down first and come up last, each carrying the state SDL would report.
      Uint16 mod = 0;
      if (a.ctrl) PushKey(id, SDL_SCANCODE_LCTRL, true, mod |= KMOD_LCTRL);
      if (a.shift) PushKey(id, SDL_SCANCODE_LSHIFT, true, mod |= KMOD_LSHIFT);
      if (a.alt) PushKey(id, SDL_SCANCODE_LALT, true, mod |= KMOD_LALT);
      PushKey(id, SDL_Scancode(a.key), true, mod);
      PushKey(id, SDL_Scancode(a.key), false, mod);
      if (a.alt) PushKey(id, SDL_SCANCODE_LALT, false, mod &= Uint16(~KMOD_LALT));
      if (a.shift) PushKey(id, SDL_SCANCODE_LSHIFT, false, mod &= Uint16(~KMOD_LSHIFT));
      if (a.ctrl) PushKey(id, SDL_SCANCODE_LCTRL, false, mod &= Uint16(~KMOD_LCTRL));
      break;
    }
    case ScriptKind::MoveToCentre:
      PushMotion(id, cw / 2 - r.x, ch / 2 - r.y);
      break;
    case ScriptKind::ButtonDown:
      PushButton(id, a.button, true);
      break;
    case ScriptKind::ButtonUp:
      PushButton(id, a.button, false);
      break;
    case ScriptKind::MoveBy:
      PushMotion(id, a.dx, a.dy);
      break;
    case ScriptKind::Wheel: {
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.timestamp = SDL_GetTicks();
      e.wheel.windowID = id;
      e.wheel.y = a.notches;
      e.wheel.preciseY = float(a.notches);
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      SDL_PushEvent(&e);
      break;
    }
    case ScriptKind::Minimise:
      PushWindowEvent(id, SDL_WINDOWEVENT_MINIMIZED);
      PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
      break;
    case ScriptKind::Restore:
      PushWindowEvent(id, SDL_WINDOWEVENT_RESTORED);
      PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case ScriptKind::Close:
      PushWindowEvent(id, SDL_WINDOWEVENT_CLOSE);
      break;
    case ScriptKind::Shot:
      break;  // written by PresentFrame
  }
}

// The whole file, read only when it is a regular file of at most kMaxScriptBytes. Opened without
// blocking, so a named pipe is refused instead of waited on.
bool ReadScriptText(const std::string& path, std::string* text, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    *error = "script: cannot read " + path;
    return false;
  }
  bool ok = S_ISREG(st.st_mode);
  if (!ok) *error = "script: cannot read " + path + ": not a regular file";
  // Read to the end, stopping as soon as the text passes the limit (the size stat reports may
  // be 0 or stale, as for files under /proc).
  char chunk[65536];
  while (ok) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) *error = "script: cannot read " + path + ": " + std::strerror(errno);
      break;
    }
    if (text->size() + size_t(n) > kMaxScriptBytes) {
      ok = false;
      *error = "script: " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
      break;
    }
    text->append(chunk, size_t(n));
  }
  close(fd);
  return ok;
}

// A window is on screen (or iconic) but none is active: frames have stopped.
bool Stalled() {
  if (LookupWindow(ActiveWindow())) return false;
  for (auto& w : AllWindows())
    if (w->visible) return true;
  return false;
}

}  // namespace

void ResetScript() { S() = Runner{}; }

void InstallScript(std::vector<ScriptAction> actions) {
  Runner& r = S();
  r = Runner{};
  r.installed = true;
  for (ScriptAction& a : actions) {
    if (a.kind == ScriptKind::Shot)
      r.shots[a.frame].push_back(a.path);
    else
      r.actions.push_back(std::move(a));
  }
}

bool LoadScriptFile(const std::string& path, std::string* error) {
  std::string text;
  if (!ReadScriptText(path, &text, error)) return false;
  ScriptParse parsed = ParseScript(text);
  if (!parsed.ok) {
    *error = parsed.error;
    return false;
  }
  InstallScript(std::move(parsed.actions));
  return true;
}

namespace {

// A program whose main() is not ours still honours LUMAVEIL_SCRIPT, with the same rules; it is
// read at the first pump or the first presented frame, whichever comes first (a program may
// paint once from UpdateWindow before its message loop starts).
void ensure_installed() {
  if (S().installed) return;
  std::string error;
  if (GetConfig().script_path.empty())
    InstallScript({});
  else if (!LoadScriptFile(GetConfig().script_path, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
}

}  // namespace

void FeedScript() {
  ensure_installed();
  Runner& r = S();
  while (r.next < r.actions.size()) {
    uint64_t frame = r.actions[r.next].frame;
    bool due = frame <= PresentedFrames() + 1;
    bool at_once = !due && Stalled();
    if (!due && !at_once) return;
    if (!Target()) return;
    while (r.next < r.actions.size() && r.actions[r.next].frame == frame) Deliver(r.actions[r.next++]);
    if (at_once) return;  // one line per pump, so the application reacts to each
  }
}

const std::vector<std::string>& ScriptShotsFor(uint64_t frame) {
  static const std::vector<std::string> kNone;
  ensure_installed();
  auto it = S().shots.find(frame);
  return it == S().shots.end() ? kNone : it->second;
}

}  // namespace lumaveil::win32
