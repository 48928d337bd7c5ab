// Window classes and windows: creation, geometry, styles, showing, activation, destruction.
//
// Our rectangles are the truth. The frame around the client area is computed from the style
// with our own metrics (FrameInsets) and the SDL window is kept exactly on the client rectangle,
// so GetWindowRect, GetClientRect, ClientToScreen and AdjustWindowRectEx agree with each other
// and with where the client pixels appear on the screen. Whatever a window manager draws around
// the SDL window is its own business.
//
// Every call that the real system answers with sent messages calls the window procedure before it
// returns, in the documented order. A window procedure may destroy the window at any point, so
// each step re-checks `destroyed` and holds the window through a shared_ptr.
#include "fault_injection.h"
#include "state.h"
#include "win32_device.h"

#include <strings.h>

#include <cstring>

#include <algorithm>

namespace lumaveil::win32 {
namespace {

// Frame metrics in pixels (96 DPI, the Windows 7/10 values AdjustWindowRectEx uses).
constexpr int kCaption = 23;      // SM_CYCAPTION
constexpr int kBorder = 1;        // SM_CXBORDER / SM_CYBORDER
constexpr int kEdge = 2;          // SM_CXEDGE / SM_CYEDGE (WS_EX_CLIENTEDGE)
constexpr int kFixedFrame = 3;    // SM_CXFIXEDFRAME (WS_DLGFRAME, so every captioned window)
constexpr int kSizeFrame = 4;     // SM_CXSIZEFRAME (WS_THICKFRAME) ...
constexpr int kPaddedBorder = 4;  // ... plus SM_CXPADDEDBORDER
constexpr int kMenu = 20;         // SM_CYMENU
// Where Windows parks the rectangle of a minimised top-level window.
constexpr int kMinimisedOrigin = -32000;
constexpr int kMinimisedWidth = 160;  // SM_CXMINIMIZED
constexpr int kMinimisedHeight = 28;  // SM_CYMINIMIZED

struct Registry {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::map<HWND, std::shared_ptr<Window>> windows;
  HWND active = nullptr;
  uintptr_t next_handle = 0x10010;
  ATOM next_atom = 0xC000;
};

Registry& R() {
  static Registry registry;
  return registry;
}

bool IsAtom(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

std::shared_ptr<WindowClass> FindClass(LPCSTR name) {
  if (!name) return nullptr;
  for (auto& c : R().classes) {
    if (IsAtom(name) ? c->atom == ATOM(reinterpret_cast<uintptr_t>(name)) : strcasecmp(c->name.c_str(), name) == 0)
      return c;
  }
  return nullptr;
}

void OffsetRectBy(RECT& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// Coordinates and sizes are kept in a range where no sum can overflow (the real system's own
// limit is far smaller: 16-bit message coordinates).
constexpr int kCoordinateLimit = 1 << 20;
int ClampCoordinate(int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }
int ClampSize(int v) { return std::clamp(v, 0, kCoordinateLimit); }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The client rectangle a WM_NCCALCSIZE answer describes, made well-formed.
RECT SaneClient(RECT rc) {
  rc.left = ClampCoordinate(rc.left);
  rc.top = ClampCoordinate(rc.top);
  rc.right = std::max(rc.left, ClampCoordinate(rc.right));
  rc.bottom = std::max(rc.top, ClampCoordinate(rc.bottom));
  return rc;
}

RECT ClientFromWindow(const Window& w, const RECT& outer) {
  RECT in = FrameInsets(w.style, FALSE, w.ex_style);
  RECT c{outer.left + in.left, outer.top + in.top, outer.right - in.right, outer.bottom - in.bottom};
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool IsFullscreenPopup(const Window& w) {
  RECT in = FrameInsets(w.style, FALSE, w.ex_style);
  SIZE screen = ScreenSize();
  return (w.style & WS_POPUP) && in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0 && w.client.left == 0 &&
         w.client.top == 0 && Width(w.client) == screen.cx && Height(w.client) == screen.cy;
}

// Style bits as GetWindowLongA reports them: visibility and iconic state are live.
DWORD ReportedStyle(const Window& w) {
  DWORD s = w.style & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (w.visible) s |= WS_VISIBLE;
  if (w.minimised) s |= WS_MINIMIZE;
  if (w.maximised) s |= WS_MAXIMIZE;
  return s;
}

// Puts the SDL window on the client origin.
void PlaceSdlWindow(Window& w) {
  bool decorated = (w.style & WS_CAPTION) == WS_CAPTION;
  if (w.visible && !w.minimised && X11PlaceClient(w.sdl, w.client.left, w.client.top, decorated)) return;
  int sx = 0, sy = 0;
  SDL_GetWindowPosition(w.sdl, &sx, &sy);
  if (sx != w.client.left || sy != w.client.top) SDL_SetWindowPosition(w.sdl, w.client.left, w.client.top);
}

// Mirrors decoration, resizability, stacking and the client rectangle onto the SDL window.
void SyncSdlWindow(Window& w) {
  if (!w.sdl) return;
  Uint32 flags = SDL_GetWindowFlags(w.sdl);
  bool bordered = (w.style & WS_CAPTION) == WS_CAPTION;
  if (bool(flags & SDL_WINDOW_BORDERLESS) == bordered) SDL_SetWindowBordered(w.sdl, bordered ? SDL_TRUE : SDL_FALSE);
  bool resizable = (w.style & WS_THICKFRAME) != 0;
  if (bool(flags & SDL_WINDOW_RESIZABLE) != resizable) SDL_SetWindowResizable(w.sdl, resizable ? SDL_TRUE : SDL_FALSE);
  if (bool(flags & SDL_WINDOW_ALWAYS_ON_TOP) != w.topmost)
    SDL_SetWindowAlwaysOnTop(w.sdl, w.topmost ? SDL_TRUE : SDL_FALSE);
  int cw = std::max(1, Width(w.client)), ch = std::max(1, Height(w.client));
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w.sdl, &sw, &sh);
  if (sw != cw || sh != ch) SDL_SetWindowSize(w.sdl, cw, ch);
#ifdef __EMSCRIPTEN__
  ShowPageFullscreen(IsFullscreenPopup(w));
#endif
  PlaceSdlWindow(w);
}

void SendWindowPosChanged(Window& w, HWND after, UINT flags) {
  WINDOWPOS wp{w.hwnd, after, w.window.left, w.window.top, Width(w.window), Height(w.window), flags};
  SendTo(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

// Makes a hidden window visible: WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, activation, WM_WINDOWPOSCHANGED.
void ShowHidden(Window& w, bool activate) {
  auto hold = LookupWindow(w.hwnd);
  w.visible = true;
  w.needs_paint = w.needs_erase = true;
  SendTo(w, WM_SHOWWINDOW, TRUE, 0);
  if (w.destroyed) return;
  UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE);
  WINDOWPOS wp{w.hwnd, nullptr, w.window.left, w.window.top, Width(w.window), Height(w.window), flags};
  SendTo(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (w.destroyed) return;
  if (w.sdl) {
    SDL_ShowWindow(w.sdl);
    PlaceSdlWindow(w);
  }
  if (activate && !w.minimised) ActivateWindow(w, WA_ACTIVE);
  if (w.destroyed) return;
  SendWindowPosChanged(w, nullptr, flags | SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
}

void HideVisible(Window& w, bool send_showwindow) {
  auto hold = LookupWindow(w.hwnd);
  if (send_showwindow) {
    SendTo(w, WM_SHOWWINDOW, FALSE, 0);
    if (w.destroyed) return;
  }
  UINT flags = SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  WINDOWPOS wp{w.hwnd, nullptr, w.window.left, w.window.top, Width(w.window), Height(w.window), flags};
  SendTo(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (w.destroyed) return;
  w.visible = false;
  if (w.sdl) SDL_HideWindow(w.sdl);
  DropCapture(w.hwnd);
  SendWindowPosChanged(w, nullptr, flags | SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
  if (w.destroyed) return;
  DeactivateWindow(w);
}

// SetWindowPos and the system's own moves (`from_system`: the change came from SDL, so the SDL
// window is not touched and nothing is activated).
BOOL PositionWindow(Window& w, HWND after, int x, int y, int cx, int cy, UINT flags, bool from_system) {
  auto hold = LookupWindow(w.hwnd);
  if (flags & SWP_NOMOVE) {
    x = w.window.left;
    y = w.window.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = Width(w.window);
    cy = Height(w.window);
  }
  WINDOWPOS wp{w.hwnd, after, ClampCoordinate(x), ClampCoordinate(y), ClampSize(cx), ClampSize(cy), flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendTo(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (w.destroyed) return FALSE;
  }
  flags = wp.flags;
  RECT outer = w.window;
  // The procedure may have changed the proposal in WM_WINDOWPOSCHANGING: clamp it again.
  if (!(flags & SWP_NOMOVE)) OffsetRectBy(outer, ClampCoordinate(wp.x) - outer.left, ClampCoordinate(wp.y) - outer.top);
  if (!(flags & SWP_NOSIZE)) {
    outer.right = outer.left + ClampSize(wp.cx);
    outer.bottom = outer.top + ClampSize(wp.cy);
  }
  bool size_changed = Width(outer) != Width(w.window) || Height(outer) != Height(w.window);
  RECT client = w.client;
  if (size_changed || (flags & SWP_FRAMECHANGED)) {
    RECT rc = outer;
    SendTo(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    if (w.destroyed) return FALSE;
    client = SaneClient(rc);
  } else {
    OffsetRectBy(client, outer.left - w.window.left, outer.top - w.window.top);
  }
  if (!(flags & SWP_NOCLIENTSIZE) && Width(client) == Width(w.client) && Height(client) == Height(w.client))
    flags |= SWP_NOCLIENTSIZE;
  if (!(flags & SWP_NOCLIENTMOVE) && client.left == w.client.left && client.top == w.client.top)
    flags |= SWP_NOCLIENTMOVE;
  if (!(flags & SWP_NOCLIENTSIZE)) w.needs_paint = w.needs_erase = true;
  w.window = outer;
  w.client = client;
  if (!(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) w.topmost = true;
    if (after == HWND_NOTOPMOST) w.topmost = false;
  }
  if (w.minimised) return TRUE;  // the restored placement changed; nothing is on screen
  bool show = (flags & SWP_SHOWWINDOW) && !w.visible;
  bool hide = (flags & SWP_HIDEWINDOW) && w.visible;
  if (show) w.visible = true;
  if (!from_system) {
    SyncSdlWindow(w);
    if (show && w.sdl) {
      SDL_ShowWindow(w.sdl);
      PlaceSdlWindow(w);
      w.needs_paint = w.needs_erase = true;
    }
  }
  if (hide) {
    w.visible = false;
    if (w.sdl) SDL_HideWindow(w.sdl);
    DropCapture(w.hwnd);
  }
  SendWindowPosChanged(w, after, flags);
  if (w.destroyed) return TRUE;
  if (hide) DeactivateWindow(w);
  if (!from_system && !(flags & SWP_NOACTIVATE) && w.visible) ActivateWindow(w, WA_ACTIVE);
  return TRUE;
}

// Maximised placement, as on the real system: the client area fills the screen below the caption
// and the side and bottom frame lie just outside the screen.
void MaximiseWindow(Window& w) {
  if (w.maximised) return;
  w.normal_window = w.window;
  w.maximised = true;
  RECT in = FrameInsets(w.style, FALSE, w.ex_style);
  SIZE screen = ScreenSize();
  PositionWindow(w, nullptr, -in.left, -in.left, screen.cx + 2 * in.left, screen.cy + 2 * in.left,
                 SWP_NOZORDER | SWP_NOACTIVATE, false);
}

// Back to the normal placement (quietly while minimised: it shows when restored).
void UnmaximiseWindow(Window& w) {
  if (!w.maximised) return;
  w.maximised = false;
  const RECT r = w.normal_window;
  PositionWindow(w, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE, false);
}

}  // namespace

std::shared_ptr<Window> CheckedWindow(HWND hwnd, const char* call) {
  auto w = LookupWindow(hwnd);
  if (!w) Fail(ERROR_INVALID_WINDOW_HANDLE, call, "unknown or destroyed window");
  return w;
}

RECT FrameInsets(DWORD style, BOOL menu, DWORD ex_style) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = kSizeFrame + kPaddedBorder;
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    frame = kFixedFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  if (ex_style & WS_EX_CLIENTEDGE) frame += kEdge;  // also on a popup: clear it for a bare window
  if (ex_style & WS_EX_STATICEDGE) frame += kBorder;
  int top = frame + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0) + (menu ? kMenu : 0);
  return RECT{frame, top, frame, frame};
}

std::shared_ptr<Window> LookupWindow(HWND hwnd) {
  auto it = R().windows.find(hwnd);
  if (it == R().windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

std::shared_ptr<Window> LookupSdlWindow(Uint32 sdl_id) {
  for (auto& [h, w] : R().windows)
    if (w->sdl_id == sdl_id && !w->destroyed) return w;
  return nullptr;
}

std::vector<std::shared_ptr<Window>> AllWindows() {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& [h, w] : R().windows)
    if (!w->destroyed) out.push_back(w);
  return out;
}

LRESULT SendTo(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
  if (w.destroyed || !w.proc) return 0;
  return w.proc(w.hwnd, msg, wp, lp);
}

void ActivateWindow(Window& w, WORD how) {
  Registry& r = R();
  if (r.active == w.hwnd || !w.visible || w.minimised || w.destroying) return;
  auto hold = LookupWindow(w.hwnd);
  HWND previous = r.active;
  if (auto p = LookupWindow(previous)) {
    r.active = nullptr;
    SendTo(*p, WM_NCACTIVATE, FALSE, 0);
    SendTo(*p, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, p->minimised ? 1 : 0), reinterpret_cast<LPARAM>(w.hwnd));
    SendTo(*p, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w.hwnd), 0);
    if (w.destroyed || !w.visible || w.minimised) return;
  } else {
    previous = nullptr;
    SendTo(w, WM_ACTIVATEAPP, TRUE, 0);
    if (w.destroyed) return;
  }
  r.active = w.hwnd;
  SendTo(w, WM_NCACTIVATE, TRUE, 0);
  if (w.destroyed || r.active != w.hwnd) return;
  SendTo(w, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(previous));
  if (w.destroyed || r.active != w.hwnd) return;
  SendTo(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
}

void DeactivateWindow(Window& w) {
  Registry& r = R();
  if (r.active != w.hwnd) return;
  auto hold = LookupWindow(w.hwnd);
  r.active = nullptr;
  SendTo(w, WM_NCACTIVATE, FALSE, 0);
  SendTo(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w.minimised ? 1 : 0), 0);
  SendTo(w, WM_ACTIVATEAPP, FALSE, 0);
  SendTo(w, WM_KILLFOCUS, 0, 0);
}

void MinimiseWindow(Window& w) {
  if (w.minimised || !w.visible) return;
  auto hold = LookupWindow(w.hwnd);
  w.minimised = true;
  DropCapture(w.hwnd);
  DeactivateWindow(w);
  if (w.destroyed || !w.minimised) return;
  SendTo(w, WM_SIZE, SIZE_MINIMIZED, 0);
}

void RestoreWindow(Window& w, bool activate) {
  if (!w.minimised) return;
  auto hold = LookupWindow(w.hwnd);
  w.minimised = false;
  w.needs_paint = w.needs_erase = true;
  SendTo(w, WM_SIZE, w.maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(Width(w.client), Height(w.client)));
  if (w.destroyed || w.minimised) return;
  if (activate) ActivateWindow(w, WA_ACTIVE);
}

void ResizeFromSystem(Window& w, int client_width, int client_height) {
  if (w.minimised || (client_width == Width(w.client) && client_height == Height(w.client))) return;
  RECT in = FrameInsets(w.style, FALSE, w.ex_style);
  PositionWindow(w, nullptr, 0, 0, client_width + in.left + in.right, client_height + in.top + in.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE, true);
}

void MoveFromSystem(Window& w, int client_x, int client_y) {
  if (w.minimised) return;
  if (client_x == w.client.left && client_y == w.client.top) {
    w.replacements = 0;
    return;
  }
  if ((w.style & WS_CAPTION) != WS_CAPTION && w.sdl && w.replacements < 3) {
    // Nobody can drag a window without a caption: the manager misplaced it (re-framing it late).
    // Put it back, a few times at most, then believe the manager.
    ++w.replacements;
    PlaceSdlWindow(w);
    return;
  }
  PositionWindow(w, nullptr, w.window.left + client_x - w.client.left, w.window.top + client_y - w.client.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, true);
}

HWND ActiveWindow() { return R().active; }

void ResetWindows() {
  Registry& r = R();
  for (auto& [h, w] : r.windows) {
    w->destroyed = true;
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
  }
  r.windows.clear();
  r.classes.clear();
  r.active = nullptr;
}

bool GetClientState(HWND hwnd, ClientState* out) {
  auto w = LookupWindow(hwnd);
  if (!w || !out) return false;
  out->width = Width(w->client);
  out->height = Height(w->client);
  out->visible = w->visible;
  out->minimised = w->minimised;
  out->active = R().active == hwnd;
  out->fullscreenPopup = IsFullscreenPopup(*w);
  return true;
}

}  // namespace lumaveil::win32

using namespace lumaveil::win32;

namespace lumaveil::win32 {

ATOM RegisterWindowClass(const ClassRequest& wc, const char* call) {
  if (ShouldFail(call)) {
    Fail(ERROR_NOT_ENOUGH_MEMORY, call, "made to fail by LUMAVEIL_FAIL");
    return 0;
  }
  if (!wc.proc || !wc.name || IsAtom(wc.name) || !*wc.name || std::strlen(wc.name) > 256 || wc.cls_extra < 0 ||
      wc.wnd_extra < 0) {
    Fail(ERROR_INVALID_PARAMETER, call, "needs a window procedure and a class name of 1..256 chars");
    return 0;
  }
  if (FindClass(wc.name)) {
    Fail(ERROR_CLASS_ALREADY_EXISTS, call, "class already registered");
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->atom = R().next_atom++;
  c->name = wc.name;
  c->style = wc.style;
  c->proc = wc.proc;
  c->background = wc.background;
  c->unicode = wc.unicode;
  R().classes.push_back(c);
  return c->atom;
}

}  // namespace lumaveil::win32

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  static_assert(sizeof(void*) != 8 || sizeof(WNDCLASSEXA) == 80, "WNDCLASSEXA is 80 bytes on 64-bit");
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    Fail(ERROR_INVALID_PARAMETER, "RegisterClassExA", "cbSize is not sizeof(WNDCLASSEXA)");
    return 0;
  }
  return RegisterWindowClass({wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hbrBackground,
                              wc->lpszClassName, false},
                             "RegisterClassExA");
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  static_assert(sizeof(void*) != 8 || sizeof(WNDCLASSA) == 72, "WNDCLASSA is 72 bytes on 64-bit");
  if (!wc) {
    Fail(ERROR_INVALID_PARAMETER, "RegisterClassA", "null class");
    return 0;
  }
  return RegisterWindowClass({wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hbrBackground,
                              wc->lpszClassName, false},
                             "RegisterClassA");
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
  auto c = FindClass(lpClassName);
  if (!c) {
    Fail(ERROR_CLASS_DOES_NOT_EXIST, "UnregisterClassA", "no such class");
    return FALSE;
  }
  if (c->window_count > 0) {
    Fail(ERROR_CLASS_HAS_WINDOWS, "UnregisterClassA", "windows of the class still exist");
    return FALSE;
  }
  auto& v = R().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  return CreateWindowFor({dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                          hInstance, lpParam, lpWindowName, nullptr},
                         "CreateWindowExA");
}

HWND lumaveil::win32::CreateWindowFor(const CreateRequest& request, const char* call) {
  DWORD dwExStyle = request.ex_style, dwStyle = request.style;
  int X = request.x, Y = request.y, nWidth = request.width, nHeight = request.height;
  HWND hWndParent = request.parent;
  HMENU hMenu = request.menu;
  LPCSTR lpWindowName = request.title;
  if (ShouldFail(call)) {
    Fail(ERROR_NOT_ENOUGH_MEMORY, call, "made to fail by LUMAVEIL_FAIL");
    return nullptr;
  }
  auto cls = FindClass(request.class_name);
  if (!cls) {
    Fail(ERROR_CANNOT_FIND_WND_CLASS, call, "class not registered");
    return nullptr;
  }
  // The desktop as the parent of a window that is no child makes it top-level, as no parent does.
  if (hWndParent == GetDesktopWindow() && !(dwStyle & WS_CHILD)) hWndParent = nullptr;
  if (hWndParent || (dwStyle & WS_CHILD) || hMenu) {
    Fail(ERROR_CALL_NOT_IMPLEMENTED, call, "child windows and menus are not built");
    return nullptr;
  }
  if (!EnsureVideo()) {
    Fail(ERROR_NOT_ENOUGH_MEMORY, call, "no video driver");
    return nullptr;
  }
  // Overlapped windows always have a caption; framed windows get the raised outer edge.
  if (!(dwStyle & WS_POPUP)) dwStyle |= WS_CLIPSIBLINGS | WS_CAPTION;
  if ((dwStyle & (WS_CAPTION | WS_THICKFRAME)) || (dwExStyle & WS_EX_DLGMODALFRAME)) dwExStyle |= WS_EX_WINDOWEDGE;
  SIZE screen = ScreenSize();
  if (X == CW_USEDEFAULT) X = Y = 2 * kCaption;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = screen.cx * 3 / 4;
    nHeight = screen.cy * 3 / 4;
  }
  auto w = std::make_shared<Window>();
  w->hwnd = reinterpret_cast<HWND>(R().next_handle);
  R().next_handle += 0x10;
  w->cls = cls;
  w->title = lpWindowName ? lpWindowName : "";
  w->style = dwStyle & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->ex_style = dwExStyle;
  w->proc = cls->proc;
  w->topmost = (dwExStyle & WS_EX_TOPMOST) != 0;
  X = ClampCoordinate(X);
  Y = ClampCoordinate(Y);
  nWidth = ClampSize(nWidth);
  nHeight = ClampSize(nHeight);
  w->window = RECT{X, Y, X + nWidth, Y + nHeight};
  w->client = ClientFromWindow(*w, w->window);

  Uint32 flags = SDL_WINDOW_HIDDEN;
  if ((w->style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (w->topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  w->sdl = SDL_CreateWindow(w->title.c_str(), w->client.left, w->client.top, std::max(1, Width(w->client)),
                            std::max(1, Height(w->client)), flags);
  if (!w->sdl) {
    Fail(ERROR_NOT_ENOUGH_MEMORY, call, SDL_GetError());
    return nullptr;
  }
  w->sdl_id = SDL_GetWindowID(w->sdl);
  X11SetWindowClass(w->sdl, cls->name);
  R().windows[w->hwnd] = w;
  cls->window_count++;

  // CREATESTRUCTA and CREATESTRUCTW differ only in the type of the two name pointers.
  static_assert(sizeof(CREATESTRUCTA) == sizeof(CREATESTRUCTW));
  const void* cs_class = request.cs_class ? request.cs_class : static_cast<const void*>(cls->name.c_str());
  CREATESTRUCTA cs{request.param,
                   request.instance,
                   hMenu,
                   hWndParent,
                   nHeight,
                   nWidth,
                   Y,
                   X,
                   LONG(dwStyle),
                   static_cast<LPCSTR>(request.cs_name),
                   static_cast<LPCSTR>(cs_class),
                   dwExStyle};
  auto abandon = [&]() -> HWND {
    if (!w->destroyed) DestroyWindow(w->hwnd);
    return nullptr;
  };
  MINMAXINFO mmi{};
  RECT in = FrameInsets(w->style, FALSE, w->ex_style);
  mmi.ptMaxSize = {screen.cx + in.left + in.right, screen.cy + in.top + in.bottom};
  mmi.ptMaxPosition = {-in.left, -in.top};
  mmi.ptMinTrackSize = {in.left + in.right + 112, in.top + in.bottom};
  mmi.ptMaxTrackSize = {mmi.ptMaxSize.x, mmi.ptMaxSize.y};
  SendTo(*w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  if (w->destroyed) return nullptr;
  if (!SendTo(*w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return abandon();
  RECT rc = w->window;
  SendTo(*w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (w->destroyed) return nullptr;
  w->client = SaneClient(rc);
  if (SendTo(*w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return abandon();
  if (w->destroyed) return nullptr;
  SyncSdlWindow(*w);
  SendTo(*w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(w->client), Height(w->client)));
  if (w->destroyed) return nullptr;
  SendTo(*w, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
  if (w->destroyed) return nullptr;
  if (dwStyle & WS_VISIBLE) ShowWindow(w->hwnd, SW_SHOW);
  return w->destroyed ? nullptr : w->hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  auto w = CheckedWindow(hWnd, "DestroyWindow");
  if (!w) return FALSE;
  if (w->destroying) return TRUE;  // called again from inside WM_DESTROY
  w->destroying = true;
  if (w->visible) HideVisible(*w, false);
  w->visible = false;
  DeactivateWindow(*w);
  DropCapture(hWnd);
  SendTo(*w, WM_DESTROY, 0, 0);
  SendTo(*w, WM_NCDESTROY, 0, 0);
  w->destroyed = true;
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  w->sdl = nullptr;
  w->cls->window_count--;
  R().windows.erase(hWnd);
  if (R().active == hWnd) R().active = nullptr;
  DropMessagesFor(hWnd);
  DropTimersFor(hWnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return hWnd == GetDesktopWindow() || LookupWindow(hWnd) ? TRUE : FALSE; }

// The desktop window: a fixed handle below the first one a window gets (next_handle), the size
// of the screen.
HWND WINAPI GetDesktopWindow(void) { return reinterpret_cast<HWND>(uintptr_t(0x10000)); }

// Every window here is a top-level one; class and title compare without regard to case.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  std::shared_ptr<WindowClass> cls;
  if (lpClassName && !(cls = FindClass(lpClassName))) return nullptr;
  for (auto& w : AllWindows()) {
    if (cls && w->cls != cls) continue;
    if (lpWindowName && strcasecmp(w->title.c_str(), lpWindowName) != 0) continue;
    return w->hwnd;
  }
  return nullptr;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  auto w = CheckedWindow(hWnd, "SetWindowPos");
  if (!w) return FALSE;
  return PositionWindow(*w, hWndInsertAfter, X, Y, cx, cy, uFlags, false);
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  auto w = CheckedWindow(hWnd, "MoveWindow");
  if (!w) return FALSE;
  return PositionWindow(*w, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW), false);
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
  auto w = CheckedWindow(hWnd, "GetWindowLongA");
  if (!w) return 0;
  switch (nIndex) {
    case GWL_STYLE:
      return LONG(ReportedStyle(*w));
    case GWL_EXSTYLE:
      return LONG(w->ex_style);
    case GWLP_USERDATA:
      return LONG(w->user_data);
    case GWL_ID:
      return 0;
    default:
      // Pointers (GWLP_WNDPROC, GWLP_HINSTANCE) do not fit a LONG on 64-bit: *LongPtr only.
      Fail(ERROR_INVALID_INDEX, "GetWindowLongA", "index not available through a 32-bit LONG");
      return 0;
  }
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
  switch (nIndex) {
    case GWLP_WNDPROC:
    case GWLP_HINSTANCE:
    case GWLP_USERDATA: {
      auto w = CheckedWindow(hWnd, "GetWindowLongPtrA");
      if (!w) return 0;
      if (nIndex == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
      if (nIndex == GWLP_HINSTANCE) return reinterpret_cast<LONG_PTR>(ProgramModule());
      return w->user_data;
    }
    default:
      return GetWindowLongA(hWnd, nIndex);
  }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  if (nIndex != GWLP_WNDPROC && nIndex != GWLP_USERDATA) return SetWindowLongA(hWnd, nIndex, LONG(dwNewLong));
  auto w = CheckedWindow(hWnd, "SetWindowLongPtrA");
  if (!w) return 0;
  LONG_PTR old;
  if (nIndex == GWLP_USERDATA) {
    old = w->user_data;
    w->user_data = dwNewLong;
  } else {
    if (!dwNewLong) {
      Fail(ERROR_INVALID_PARAMETER, "SetWindowLongPtrA", "null window procedure");
      return 0;
    }
    old = reinterpret_cast<LONG_PTR>(w->proc);
    w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
  }
  SetLastError(0);
  return old;
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
  auto w = CheckedWindow(hWnd, "SetWindowLongA");
  if (!w) return 0;
  if (nIndex == GWLP_USERDATA) {
    LONG old = LONG(w->user_data);
    w->user_data = dwNewLong;
    SetLastError(0);
    return old;
  }
  if (nIndex != GWL_STYLE && nIndex != GWL_EXSTYLE) {
    Fail(ERROR_INVALID_INDEX, "SetWindowLongA", "index not available through a 32-bit LONG");
    return 0;
  }
  DWORD old = nIndex == GWL_STYLE ? ReportedStyle(*w) : w->ex_style;
  STYLESTRUCT ss{old, DWORD(dwNewLong)};
  SendTo(*w, WM_STYLECHANGING, WPARAM(nIndex), reinterpret_cast<LPARAM>(&ss));
  if (w->destroyed) return 0;
  // The frame follows the new style only after SetWindowPos(SWP_FRAMECHANGED); visibility and the
  // iconic state are not changed through the style bits.
  if (nIndex == GWL_STYLE)
    w->style = ss.styleNew & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  else
    w->ex_style = ss.styleNew;
  SendTo(*w, WM_STYLECHANGED, WPARAM(nIndex), reinterpret_cast<LPARAM>(&ss));
  SetLastError(0);
  return LONG(old);
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (hWnd == GetDesktopWindow() && lpRect) {
    const SIZE screen = ScreenSize();
    *lpRect = RECT{0, 0, screen.cx, screen.cy};
    return TRUE;
  }
  auto w = CheckedWindow(hWnd, "GetWindowRect");
  if (!w) return FALSE;
  if (!lpRect) {
    Fail(ERROR_INVALID_PARAMETER, "GetWindowRect", "null rectangle");
    return FALSE;
  }
  if (w->minimised)
    *lpRect = RECT{kMinimisedOrigin, kMinimisedOrigin, kMinimisedOrigin + kMinimisedWidth,
                   kMinimisedOrigin + kMinimisedHeight};
  else
    *lpRect = w->window;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (hWnd == GetDesktopWindow() && lpRect) return GetWindowRect(hWnd, lpRect);
  auto w = CheckedWindow(hWnd, "GetClientRect");
  if (!w) return FALSE;
  if (!lpRect) {
    Fail(ERROR_INVALID_PARAMETER, "GetClientRect", "null rectangle");
    return FALSE;
  }
  *lpRect = w->minimised ? RECT{0, 0, 0, 0} : RECT{0, 0, Width(w->client), Height(w->client)};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  auto w = CheckedWindow(hWnd, "ClientToScreen");
  if (!w) return FALSE;
  if (!lpPoint) {
    Fail(ERROR_INVALID_PARAMETER, "ClientToScreen", "null point");
    return FALSE;
  }
  if (w->minimised) {
    lpPoint->x += kMinimisedOrigin;
    lpPoint->y += kMinimisedOrigin;
  } else {
    lpPoint->x += w->client.left;
    lpPoint->y += w->client.top;
  }
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) {
    Fail(ERROR_INVALID_PARAMETER, "AdjustWindowRectEx", "null rectangle");
    return FALSE;
  }
  RECT in = FrameInsets(dwStyle, bMenu, dwExStyle);
  lpRect->left -= in.left;
  lpRect->top -= in.top;
  lpRect->right += in.right;
  lpRect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  auto w = CheckedWindow(hWnd, "ScreenToClient");
  if (!w) return FALSE;
  if (!lpPoint) {
    Fail(ERROR_INVALID_PARAMETER, "ScreenToClient", "null point");
    return FALSE;
  }
  POINT origin{0, 0};
  ClientToScreen(hWnd, &origin);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  auto w = CheckedWindow(hWnd, "ShowWindow");
  if (!w) return FALSE;
  BOOL was_visible = w->visible ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      if (w->visible) HideVisible(*w, true);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (!w->visible) ShowHidden(*w, false);
      if (w->destroyed) break;
      MinimiseWindow(*w);
      if (w->sdl && !w->destroyed) SDL_MinimizeWindow(w->sdl);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOW:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: {
      bool activate = nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA;
      // Which commands bring a minimised window back, and which undo maximising (SW_RESTORE
      // returns a minimised window to its maximised placement, else to the normal one).
      bool restore = nCmdShow != SW_SHOW && nCmdShow != SW_SHOWNA;
      bool unmaximise = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWDEFAULT ||
                        (nCmdShow == SW_RESTORE && !w->minimised);
      if (!w->visible) ShowHidden(*w, activate);
      if (w->destroyed) break;
      if (unmaximise) UnmaximiseWindow(*w);
      if (w->destroyed) break;
      if (w->minimised && restore) {
        if (w->sdl) {
          SDL_RestoreWindow(w->sdl);
          SyncSdlWindow(*w);
        }
        RestoreWindow(*w, activate);
      } else if (activate) {
        ActivateWindow(*w, WA_ACTIVE);
      }
      if (nCmdShow == SW_SHOWMAXIMIZED && !w->destroyed) MaximiseWindow(*w);
      break;
    }
    default:
      Fail(ERROR_INVALID_PARAMETER, "ShowWindow", "unknown show command");
      return FALSE;
  }
  return was_visible;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
  auto w = CheckedWindow(hWnd, "UpdateWindow");
  if (!w) return FALSE;
  if (w->visible && !w->minimised && w->needs_paint) {
    SendTo(*w, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  uintptr_t id = reinterpret_cast<uintptr_t>(lpIconName);
  if (hInstance || id < 32512 || id > 32517) {
    Fail(ERROR_RESOURCE_NAME_NOT_FOUND, "LoadIconA", "only the predefined IDI_* icons exist");
    return nullptr;
  }
  return reinterpret_cast<HICON>(uintptr_t(0x7E0000) + id);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  uintptr_t id = reinterpret_cast<uintptr_t>(lpCursorName);
  if (hInstance || id < 32512 || id > 32516) {
    Fail(ERROR_RESOURCE_NAME_NOT_FOUND, "LoadCursorA", "only the predefined IDC_* cursors exist");
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(uintptr_t(0x7F0000) + id);
}

int WINAPI GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
      return ScreenSize().cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXIMIZED:
      return ScreenSize().cy;
    case SM_CYFULLSCREEN:
      return ScreenSize().cy - kCaption;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return kEdge;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
      return kFixedFrame;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
      return kSizeFrame;
    case SM_CXPADDEDBORDER:
      return kPaddedBorder;
    case SM_CYMENU:
      return kMenu;
    case SM_CXMINIMIZED:
      return kMinimisedWidth;
    case SM_CYMINIMIZED:
      return kMinimisedHeight;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    default:
      return 0;
  }
}
