// The thread's message queue and dispatch: PeekMessageA, WaitMessage, PostMessageA,
// PostQuitMessage, TranslateMessage, DispatchMessageA and the default window procedure.
//
// Retrieval order follows the real system: posted messages (PostMessageA, WM_CHAR from
// TranslateMessage) first, then input (from SDL events), then WM_QUIT once both are empty,
// then WM_PAINT for windows whose update region is not empty, then WM_TIMER for due timers. Both
// queues are FIFO. SDL events are pumped into the input queue at the start of every PeekMessageA
// and while WaitMessage blocks. WM_PAINT stays retrievable until the window is validated.
#include "state.h"

#include <algorithm>
#include <thread>

namespace lumaveil::win32 {
namespace {

constexpr size_t kQueueLimit = 10000;  // posted messages per queue, as on the real system

struct InputMessage {
  MSG msg;
  bool needs_capture;  // from outside the client area
};

struct Queue {
  std::mutex mutex;
  std::deque<MSG> posted;
  std::deque<InputMessage> input;
  uint64_t serial = 0;       // messages ever queued (posted, input, quit)
  uint64_t seen_serial = 0;  // serial when the thread last looked at the queue
  bool quit = false;
  int quit_code = 0;
  std::thread::id owner = std::this_thread::get_id();
};

Queue& Q() {
  static Queue queue;
  return queue;
}

Uint32 WakeEvent() {
  static Uint32 event = SDL_RegisterEvents(1);
  return event;
}

bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter) {
    return false;
  }
  return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, bool own_thread) {
  MSG m{hwnd, message, wp, lp, SDL_WasInit(SDL_INIT_VIDEO) ? DWORD(SDL_GetTicks()) : 0, POINT{0, 0}};
  if (own_thread) m.pt = CursorScreenPosition();
  return m;
}

// In the browser the page's input and drawing run only while the program has given its thread
// back (page_yield.cpp). (WaitMessage needs none of this: SDL_WaitEvent sleeps the same way.)
void YieldToBrowser() {
#ifdef __EMSCRIPTEN__
  YieldToPage();
#endif
}

void PumpEvents() {
  if (!EnsureVideo()) return;
  FeedScript();
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateSdlEvent(e);
}

// Takes the first matching message of `q`.
bool TakeFrom(std::deque<MSG>& q, HWND filter, UINT lo, UINT hi, bool remove, MSG* out) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, filter, lo, hi)) continue;
    *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

// The same for input; mouse input from outside the client area that nobody captured is dropped.
bool TakeInput(std::deque<InputMessage>& q, HWND filter, UINT lo, UINT hi, bool remove, MSG* out) {
  for (auto it = q.begin(); it != q.end();) {
    if (it->needs_capture && GetCapture() != it->msg.hwnd) {
      it = q.erase(it);
      continue;
    }
    if (!Matches(it->msg, filter, lo, hi)) {
      ++it;
      continue;
    }
    *out = it->msg;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

bool PaintPending(HWND filter, HWND* which) {
  for (auto& w : AllWindows()) {
    if (filter && filter != w->hwnd) continue;
    if (w->visible && !w->minimised && w->needs_paint) {
      *which = w->hwnd;
      return true;
    }
  }
  return false;
}

}  // namespace

bool PostToQueue(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  Queue& q = Q();
  bool own = std::this_thread::get_id() == q.owner;
  MSG m = MakeMessage(hwnd, message, wp, lp, own);
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.posted.size() >= kQueueLimit) return false;
    q.posted.push_back(m);
    q.serial++;
  }
  if (!own && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event wake{};
    wake.type = WakeEvent();
    SDL_PushEvent(&wake);
  }
  return true;
}

bool PostInput(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, bool needs_capture) {
  Queue& q = Q();
  MSG m = MakeMessage(hwnd, message, wp, lp, true);
  std::lock_guard<std::mutex> lock(q.mutex);
  // Like the real input queue, consecutive moves with the same key state collapse into the latest.
  if (message == WM_MOUSEMOVE && !q.input.empty()) {
    InputMessage& last = q.input.back();
    if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == hwnd && last.msg.wParam == wp &&
        last.needs_capture == needs_capture) {
      last.msg = m;
      q.serial++;
      return true;
    }
  }
  if (q.input.size() >= kQueueLimit) return false;
  q.input.push_back(InputMessage{m, needs_capture});
  q.serial++;
  return true;
}

void DropMessagesFor(HWND hwnd) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                 q.posted.end());
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(),
                               [&](const InputMessage& m) { return m.msg.hwnd == hwnd; }),
                q.input.end());
}

void ResetQueue() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.posted.clear();
  q.input.clear();
  q.serial = q.seen_serial = 0;
  q.quit = false;
  q.quit_code = 0;
  q.owner = std::this_thread::get_id();
}

}  // namespace lumaveil::win32

using namespace lumaveil::win32;

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) {
    Fail(ERROR_INVALID_PARAMETER, "PeekMessageA", "null MSG");
    return FALSE;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !LookupWindow(hWnd)) {
    Fail(ERROR_INVALID_WINDOW_HANDLE, "PeekMessageA", "unknown window filter");
    return FALSE;
  }
  PumpEvents();
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  Queue& q = Q();
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.seen_serial = q.serial;
    found = TakeFrom(q.posted, hWnd, wMsgFilterMin, wMsgFilterMax, remove, lpMsg) ||
            TakeInput(q.input, hWnd, wMsgFilterMin, wMsgFilterMax, remove, lpMsg);
    // WM_QUIT ignores the range filter; it is a thread message, so a window filter excludes it.
    if (!found && q.quit && (!hWnd || hWnd == reinterpret_cast<HWND>(-1))) {
      *lpMsg = MakeMessage(nullptr, WM_QUIT, WPARAM(q.quit_code), 0, true);
      if (remove) q.quit = false;
      return TRUE;
    }
  }
  if (found) {
    if (remove) NoteRetrievedMessage(*lpMsg);
    return TRUE;
  }
  HWND paint = nullptr;
  bool paint_in_range = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                        (WM_PAINT >= wMsgFilterMin && WM_PAINT <= wMsgFilterMax);
  if (paint_in_range && hWnd != reinterpret_cast<HWND>(-1) && PaintPending(hWnd, &paint)) {
    *lpMsg = MakeMessage(paint, WM_PAINT, 0, 0, true);
    return TRUE;
  }
  bool timer_in_range = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                        (WM_TIMER >= wMsgFilterMin && WM_TIMER <= wMsgFilterMax);
  if (timer_in_range && TakeDueTimer(hWnd, remove, false, lpMsg)) return TRUE;
  // Nothing queued: a PeekMessage loop goes on to its frame, and the page gets its turn.
  YieldToBrowser();
  return FALSE;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    Fail(ERROR_INVALID_PARAMETER, "GetMessageA", "null MSG");
    return -1;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !LookupWindow(hWnd)) {
    Fail(ERROR_INVALID_WINDOW_HANDLE, "GetMessageA", "unknown window filter");
    return -1;
  }
  bool timer_in_range = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                        (WM_TIMER >= wMsgFilterMin && WM_TIMER <= wMsgFilterMax);
  while (!PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) {
    // Under LUMAVEIL_FRAME_MS nothing advances the clock while the thread waits: the next timer
    // is taken as due instead of blocking for ever.
    if (GetConfig().frame_ms > 0 && timer_in_range && TakeDueTimer(hWnd, true, true, lpMsg)) break;
    if (!WaitMessage()) return -1;
  }
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return GetMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

BOOL WINAPI WaitMessage(void) {
  if (!EnsureVideo()) {
    Fail(ERROR_INVALID_PARAMETER, "WaitMessage", "no video driver");
    return FALSE;
  }
  Queue& q = Q();
  for (;;) {
    PumpEvents();
    HWND paint = nullptr;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.serial != q.seen_serial) {
        q.seen_serial = q.serial;
        return TRUE;
      }
    }
    if (PaintPending(nullptr, &paint)) return TRUE;
    MSG timer;
    if (TakeDueTimer(nullptr, false, false, &timer)) return TRUE;
    // Blocks in SDL (no CPU use) until any event, including a cross-thread post's wake-up, or
    // until the next timer is due (under LUMAVEIL_FRAME_MS that time only passes with frames).
    int timeout = MillisecondsToNextTimer();
    if (GetConfig().frame_ms > 0 && timeout >= 0) return TRUE;  // the timer counts as arrived
    SDL_Event e;
    if (timeout < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout)) TranslateSdlEvent(e);
  }
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Windows are checked on the loop's own thread; another thread's post to a window that is gone
  // by then is dropped when it is dispatched.
  if (hWnd && std::this_thread::get_id() == Q().owner && !LookupWindow(hWnd)) {
    Fail(ERROR_INVALID_WINDOW_HANDLE, "PostMessageA", "unknown window");
    return FALSE;
  }
  if (!PostToQueue(hWnd, Msg, wParam, lParam)) {
    Fail(ERROR_NOT_ENOUGH_QUOTA, "PostMessageA", "message queue full");
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(lpPrevWndFunc, hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = LookupWindow(hWnd);
  if (!w) {
    Fail(ERROR_INVALID_WINDOW_HANDLE, "SendMessageA", "unknown window");
    return 0;
  }
  return SendTo(*w, Msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.quit = true;
  q.quit_code = nExitCode;
  q.serial++;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  UINT m = lpMsg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    unsigned ch = CharacterForKey(unsigned(lpMsg->wParam & 0xFF), RetrievedModifiers());
    if (ch) PostToQueue(lpMsg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // A timer with a procedure: the procedure gets it instead of the window.
    if (lpMsg->hwnd && !LookupWindow(lpMsg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  auto w = LookupWindow(lpMsg->hwnd);
  if (!w) {
    Fail(ERROR_INVALID_WINDOW_HANDLE, "DispatchMessageA", "message for an unknown window");
    return 0;
  }
  return SendTo(*w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) { return DispatchMessageA(lpMsg); }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = LookupWindow(hWnd);
  if (!w) return 0;
  LRESULT text_result;
  if (DefaultTextMessage(*w, Msg, wParam, lParam, false, &text_result)) return text_result;
  switch (Msg) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
      return TRUE;
    case WM_NCCALCSIZE:
      // Window rectangle in, client rectangle out (both in screen coordinates).
      if (!wParam && lParam) {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        RECT in = FrameInsets(w->style, FALSE, w->ex_style);
        r->left += in.left;
        r->top += in.top;
        r->right = std::max(r->left, r->right - in.right);
        r->bottom = std::max(r->top, r->bottom - in.bottom);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* p = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!p) return 0;
      if (!(p->flags & SWP_NOCLIENTMOVE)) SendTo(*w, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
      if (!(p->flags & SWP_NOCLIENTSIZE) && !w->destroyed)
        SendTo(*w, WM_SIZE,
               w->minimised   ? SIZE_MINIMIZED
               : w->maximised ? SIZE_MAXIMIZED
                              : SIZE_RESTORED,
               w->minimised ? 0 : MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29))) SendTo(*w, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          if (!(w->cls->style & CS_NOCLOSE)) SendTo(*w, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hWnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hWnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hWnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // Fills the client area with the class brush; 0 (not erased) when the class has none.
      COLORREF colour;
      if (!BrushColour(w->cls->background, &colour)) return 0;
      FillClient(*w, RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}, colour);
      return 1;
    }
    default:
      return 0;
  }
}

// The same, with the text messages' strings in WCHARs.
LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = LookupWindow(hWnd);
  LRESULT text_result;
  if (w && DefaultTextMessage(*w, Msg, wParam, lParam, true, &text_result)) return text_result;
  return DefWindowProcA(hWnd, Msg, wParam, lParam);
}
