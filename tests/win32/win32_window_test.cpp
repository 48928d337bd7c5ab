// Window geometry, classes, styles, full screen, minimise/restore, activation and presenting.
#include "recorder.h"

#include "state.h"
#include "win32_device.h"
#include "win32_testing.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using lumaveil::win32::ClientState;
using lumaveil::win32::GetClientState;
using lumaveil::win32::PresentFrame;

namespace {

SDL_Window* SdlOf(HWND hwnd) {
  auto w = lumaveil::win32::LookupWindow(hwnd);
  return w ? w->sdl : nullptr;
}

// What the demo does: a client area of half the screen, centred, framed by AdjustWindowRectEx.
RECT DemoWindowRect(DWORD style, DWORD ex_style) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int cw = sw / 2, ch = sh / 2, x = (sw - cw) / 2, y = (sh - ch) / 2;
  RECT rc;
  SetRect(&rc, x, y, x + cw, y + ch);
  AdjustWindowRectEx(&rc, style, FALSE, ex_style);
  return rc;
}

}  // namespace

TEST(Win32Geometry, AdjustWindowRectExAddsTheFrameOfEachStyle) {
  struct Case {
    DWORD style, ex_style;
    BOOL menu;
    RECT expected;  // for the client rectangle (0, 0, 100, 50)
  };
  const Case cases[] = {
      {0x06CA0000, 0x300, FALSE, {-5, -28, 105, 55}},           // the demo: caption, no sizing border, client edge
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {-8, -31, 108, 58}},      // sizing border 4 + padded border 4, caption 23
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-8, -51, 108, 58}},       // plus a menu bar of 20
      {WS_CAPTION | WS_SYSMENU, 0, FALSE, {-3, -26, 103, 53}},  // fixed frame 3
      {WS_POPUP, 0, FALSE, {0, 0, 100, 50}},                    // nothing around a popup
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 51}},      // thin border
      {WS_POPUP, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 102, 52}},   // the sunken edge alone
      {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {-3, -3, 103, 53}},
      {WS_POPUP | WS_THICKFRAME, 0, FALSE, {-8, -8, 108, 58}},  // sizing border without caption
  };
  for (const Case& c : cases) {
    RECT rc{0, 0, 100, 50};
    ASSERT_TRUE(AdjustWindowRectEx(&rc, c.style, c.menu, c.ex_style));
    EXPECT_EQ(rc.left, c.expected.left) << std::hex << c.style << " ex " << c.ex_style;
    EXPECT_EQ(rc.top, c.expected.top) << std::hex << c.style << " ex " << c.ex_style;
    EXPECT_EQ(rc.right, c.expected.right) << std::hex << c.style << " ex " << c.ex_style;
    EXPECT_EQ(rc.bottom, c.expected.bottom) << std::hex << c.style << " ex " << c.ex_style;
  }
  EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_OVERLAPPEDWINDOW, FALSE, 0));
}

class Win32DemoGeometry : public Win32Test, public ::testing::WithParamInterface<const char*> {};

// The demo's window on several virtual screens (even and odd sizes): every geometry call agrees,
// the sent WM_MOVE / WM_SIZE carry the client origin and size, and SDL shows the client there.
TEST_P(Win32DemoGeometry, ClientAreaIsHalfTheScreenCentred) {
  setenv("LUMAVEIL_SCREEN", GetParam(), 1);
  lumaveil::win32::ResetForTesting();
  int sw = 0, sh = 0;
  ASSERT_EQ(std::sscanf(GetParam(), "%dx%d", &sw, &sh), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), sw);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), sh);

  HWND hwnd = MakeWindow();
  RECT want = DemoWindowRect(0x06CA0000, 0x300);
  g_log.clear();
  ASSERT_TRUE(MoveWindow(hwnd, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE));
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  UpdateWindow(hwnd);

  int cw = sw / 2, ch = sh / 2, cx = (sw - cw) / 2, cy = (sh - ch) / 2;
  RECT wr, cr;
  ASSERT_TRUE(GetWindowRect(hwnd, &wr));
  ASSERT_TRUE(GetClientRect(hwnd, &cr));
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(hwnd, &origin));
  EXPECT_EQ(cr.right, cw);
  EXPECT_EQ(cr.bottom, ch);
  EXPECT_EQ(origin.x, cx);
  EXPECT_EQ(origin.y, cy);
  EXPECT_EQ(wr.left, want.left);
  EXPECT_EQ(wr.top, want.top);
  EXPECT_EQ(wr.right, want.right);
  EXPECT_EQ(wr.bottom, want.bottom);

  const Recorded* move = Find(WM_MOVE);
  const Recorded* size = Find(WM_SIZE);
  ASSERT_TRUE(move && size);
  EXPECT_EQ(GET_X_LPARAM(move->lp), cx);
  EXPECT_EQ(GET_Y_LPARAM(move->lp), cy);
  EXPECT_EQ(LOWORD(size->lp), cw);
  EXPECT_EQ(HIWORD(size->lp), ch);

  SDL_Window* sdl = SdlOf(hwnd);
  ASSERT_NE(sdl, nullptr);
  int x, y, w, h;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy);
  EXPECT_EQ(w, cw);
  EXPECT_EQ(h, ch);
  EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);  // no WS_THICKFRAME
  unsetenv("LUMAVEIL_SCREEN");
}

INSTANTIATE_TEST_SUITE_P(Screens, Win32DemoGeometry, ::testing::Values("1366x768", "1365x767", "801x601", "640x480"));

TEST_F(Win32Test, DemoWindowOn1366x768IsAt341x192) {
  HWND hwnd = MakeWindow();
  RECT want = DemoWindowRect(0x06CA0000, 0x300);
  EXPECT_EQ(want.left, 341 - 5);
  EXPECT_EQ(want.top, 192 - 28);
  MoveWindow(hwnd, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE);
  ClientState s;
  ASSERT_TRUE(GetClientState(hwnd, &s));
  EXPECT_EQ(s.width, 683);
  EXPECT_EQ(s.height, 384);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.active);
}

TEST_F(Win32Test, LumaveilScreenRejectsMalformedValues) {
  lumaveil::win32::Config config;
  std::string error;
  for (const char* bad : {"1366", "x768", "0x768", "1366x0", "axb", "1366x768x24", "99999x10", "-5x5"}) {
    setenv("LUMAVEIL_SCREEN", bad, 1);
    EXPECT_FALSE(lumaveil::win32::ParseConfig(&config, &error)) << bad;
    EXPECT_NE(error.find("LUMAVEIL_SCREEN"), std::string::npos) << bad;
    EXPECT_EQ(config.screen_width, 1366) << bad;
  }
  setenv("LUMAVEIL_SCREEN", "1920X1080", 1);
  EXPECT_TRUE(lumaveil::win32::ParseConfig(&config, &error));
  EXPECT_EQ(config.screen_width, 1920);
  EXPECT_EQ(config.screen_height, 1080);
  unsetenv("LUMAVEIL_SCREEN");
}

TEST_F(Win32Test, RegisterClassExAChecksSizeAndNames) {
  WNDCLASSEXA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Sized";
  for (UINT size : {0u, UINT(sizeof(WNDCLASSEXA) - 8), UINT(sizeof(WNDCLASSEXA) + 8), 48u}) {
    wc.cbSize = size;
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&wc), 0) << size;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << size;
  }
  EXPECT_EQ(sizeof(WNDCLASSEXA), 80u);
  wc.cbSize = sizeof wc;
  ATOM atom = RegisterClassExA(&wc);
  EXPECT_NE(atom, 0);
  wc.lpszClassName = "SIZED";  // class names are case-insensitive
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpszClassName = "NoProc";
  wc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_EQ(RegisterClassExA(nullptr), 0);

  HWND hwnd = CreateWindowExA(0, MAKEINTATOM(atom), "by atom", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(UnregisterClassA("sized", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassA("sized", nullptr));
  EXPECT_FALSE(UnregisterClassA("sized", nullptr));
  EXPECT_EQ(CreateWindowExA(0, "Sized", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Win32Test, UnknownWindowsAreRejected) {
  HWND bogus = reinterpret_cast<HWND>(uintptr_t(0xDEAD0));
  RECT rc;
  POINT pt{};
  EXPECT_FALSE(GetWindowRect(bogus, &rc));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(GetClientRect(bogus, &rc));
  EXPECT_FALSE(ClientToScreen(bogus, &pt));
  EXPECT_FALSE(ShowWindow(bogus, SW_SHOW));
  EXPECT_FALSE(MoveWindow(bogus, 0, 0, 1, 1, TRUE));
  EXPECT_FALSE(SetWindowPos(bogus, nullptr, 0, 0, 1, 1, 0));
  EXPECT_FALSE(DestroyWindow(bogus));
  EXPECT_FALSE(PostMessageA(bogus, WM_USER, 0, 0));
  ClientState s;
  EXPECT_FALSE(GetClientState(bogus, &s));
  uint32_t pixel = 0;
  EXPECT_FALSE(PresentFrame(bogus, &pixel, 1, 1, 1));
}

// The desktop: its rectangles are the screen's (1366x768 by default), and as a parent it makes a
// window top-level; a window of ours as the parent is still refused (no child windows).
TEST_F(Win32Test, TheDesktopIsTheScreenAndParentsTopLevelWindows) {
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_TRUE(IsWindow(desktop));
  RECT rc{};
  ASSERT_TRUE(GetWindowRect(desktop, &rc));
  EXPECT_EQ(rc.right - rc.left, 1366);
  EXPECT_EQ(rc.bottom - rc.top, 768);
  ASSERT_TRUE(GetClientRect(desktop, &rc));
  EXPECT_EQ(rc.right, 1366);
  HWND first = MakeWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, desktop);
  HWND top = CreateWindowExA(0, "LumaveilTest", "top", WS_OVERLAPPEDWINDOW, 10, 10, 100, 80, desktop, nullptr, nullptr,
                             nullptr);
  EXPECT_NE(top, nullptr);
  EXPECT_EQ(CreateWindowExA(0, "LumaveilTest", "child", WS_OVERLAPPEDWINDOW, 10, 10, 100, 80, first, nullptr, nullptr,
                            nullptr),
            nullptr);
  if (top) DestroyWindow(top);
}

// Alt+Enter as the demo does it: styles cleared to a bare WS_POPUP, the frame applied in place,
// then a topmost window covering the screen; and back to the saved styles and rectangle.
TEST_F(Win32Test, FullScreenPopupAndBack) {
  const UINT kApplyFrame = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW;
  HWND hwnd = MakeWindow();
  RECT want = DemoWindowRect(0x06CA0000, 0x300);
  MoveWindow(hwnd, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE);
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  RECT saved;
  GetWindowRect(hwnd, &saved);
  LONG saved_ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  LONG saved_style = GetWindowLongA(hwnd, GWL_STYLE);
  EXPECT_EQ(DWORD(saved_style), 0x06CA0000u | WS_VISIBLE);
  EXPECT_EQ(DWORD(saved_ex), 0x300u);

  g_log.clear();
  SetWindowLongA(hwnd, GWL_EXSTYLE, 0);
  SetWindowLongA(hwnd, GWL_STYLE, LONG(WS_POPUP));
  EXPECT_EQ(Count(WM_SIZE), 0);  // the frame changes only with SWP_FRAMECHANGED
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kApplyFrame));
  ASSERT_EQ(Count(WM_SIZE), 1);  // the client grew to the whole old window rectangle
  EXPECT_EQ(Find(WM_SIZE)->lp, MAKELPARAM(693, 417));
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 1366, 768, SWP_SHOWWINDOW));
  ClientState s;
  ASSERT_TRUE(GetClientState(hwnd, &s));
  EXPECT_TRUE(s.fullscreenPopup);
  EXPECT_EQ(s.width, 1366);
  EXPECT_EQ(s.height, 768);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(g_log.back().msg, UINT(WM_SIZE));
  EXPECT_EQ(g_log.back().lp, MAKELPARAM(1366, 768));
  EXPECT_EQ(Count(WM_ACTIVATE), 0);  // it stays the active window throughout
  // (Decoration and stacking are checked under Xvfb; the offscreen driver keeps no such state.)
  SDL_Window* sdl = SdlOf(hwnd);
  int x, y;
  SDL_GetWindowPosition(sdl, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  g_log.clear();
  SetWindowLongA(hwnd, GWL_EXSTYLE, saved_ex);
  SetWindowLongA(hwnd, GWL_STYLE, saved_style);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kApplyFrame);
  ASSERT_TRUE(GetClientState(hwnd, &s));
  EXPECT_FALSE(s.fullscreenPopup);
  EXPECT_EQ(s.width, 1366 - 10);  // the frame is back inside the screen-sized rectangle
  SetWindowPos(hwnd, HWND_NOTOPMOST, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
               SWP_SHOWWINDOW);
  RECT back, client;
  GetWindowRect(hwnd, &back);
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(back.left, saved.left);
  EXPECT_EQ(back.top, saved.top);
  EXPECT_EQ(back.right, saved.right);
  EXPECT_EQ(back.bottom, saved.bottom);
  EXPECT_EQ(client.right, 683);
  EXPECT_EQ(client.bottom, 384);
  EXPECT_EQ(origin.x, 341);
  EXPECT_EQ(origin.y, 192);
  EXPECT_EQ(g_log.back().msg, UINT(WM_SIZE));
  EXPECT_EQ(g_log.back().lp, MAKELPARAM(683, 384));
  SDL_GetWindowPosition(sdl, &x, &y);
  EXPECT_EQ(x, 341);
  EXPECT_EQ(y, 192);
}

TEST_F(Win32Test, SetWindowPosFlagsKeepWhatTheyName) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW, 0);
  MoveWindow(hwnd, 10, 20, 300, 200, TRUE);
  RECT before;
  GetWindowRect(hwnd, &before);
  g_log.clear();
  SetWindowPos(hwnd, nullptr, 50, 60, 999, 999, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(Count(WM_SIZE), 0);  // same size: no WM_SIZE, no WM_NCCALCSIZE
  EXPECT_EQ(Count(WM_NCCALCSIZE), 0);
  EXPECT_EQ(Count(WM_MOVE), 1);
  g_log.clear();
  SetWindowPos(hwnd, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 250);
  EXPECT_EQ(Count(WM_MOVE), 0);
  ASSERT_EQ(Count(WM_SIZE), 1);
  EXPECT_EQ(Find(WM_SIZE)->lp, MAKELPARAM(400 - 16, 250 - 39));
  EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);  // SWP_SHOWWINDOW was not given
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
  SDL_Window* sdl = SdlOf(hwnd);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);  // WS_THICKFRAME
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
}

// ShowWindow(SW_MINIMIZE), as the demo does when full screen loses focus, and back.
TEST_F(Win32Test, MinimiseAndRestoreSendActivateAndSize) {
  HWND hwnd = MakeWindow();
  MoveWindow(hwnd, 336, 164, 693, 417, TRUE);
  ShowWindow(hwnd, SW_SHOWDEFAULT);
  g_log.clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_EQ(Names(Sequence({WM_ACTIVATE, WM_SIZE})), "ACTIVATE SIZE");
  EXPECT_EQ(Find(WM_ACTIVATE)->wp, MAKEWPARAM(WA_INACTIVE, 1));
  EXPECT_EQ(Find(WM_SIZE)->wp, WPARAM(SIZE_MINIMIZED));
  EXPECT_EQ(Find(WM_SIZE)->lp, 0);
  ClientState s;
  GetClientState(hwnd, &s);
  EXPECT_TRUE(s.minimised);
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.width, 683);  // the size it comes back with
  RECT cr;
  GetClientRect(hwnd, &cr);
  EXPECT_EQ(cr.right, 0);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE);

  // The window manager's own events for the same change are not repeated as messages.
  g_log.clear();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(SdlOf(hwnd));
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  Drain();
  EXPECT_EQ(Count(WM_ACTIVATE) + Count(WM_SIZE), 0);

  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_EQ(Names(Sequence({WM_ACTIVATE, WM_SIZE})), "SIZE ACTIVATE");
  EXPECT_EQ(Find(WM_SIZE)->wp, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(Find(WM_SIZE)->lp, MAKELPARAM(683, 384));
  EXPECT_EQ(Find(WM_ACTIVATE)->wp, MAKEWPARAM(WA_ACTIVE, 0));
  GetClientState(hwnd, &s);
  EXPECT_FALSE(s.minimised);
  EXPECT_TRUE(s.active);

  // The same pair driven by SDL events (a window manager minimising and restoring).
  g_log.clear();
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
  Drain();
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  SDL_PushEvent(&e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  Drain();
  EXPECT_EQ(Names(Sequence({WM_ACTIVATE, WM_SIZE})), "ACTIVATE SIZE SIZE ACTIVATE");
}

// Maximised: the client fills the screen below the caption, the frame just outside the screen.
TEST_F(Win32Test, MaximiseAndBack) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW, 0);
  MoveWindow(hwnd, 100, 100, 400, 300, TRUE);
  ShowWindow(hwnd, SW_SHOW);
  g_log.clear();
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  EXPECT_EQ(wr.left, -8);
  EXPECT_EQ(wr.top, -8);
  EXPECT_EQ(wr.right, 1366 + 8);
  EXPECT_EQ(wr.bottom, 768 + 8);
  EXPECT_EQ(cr.right, 1366);
  EXPECT_EQ(cr.bottom, 768 - 23);
  ASSERT_NE(Find(WM_SIZE), nullptr);
  EXPECT_EQ(Find(WM_SIZE)->wp, WPARAM(SIZE_MAXIMIZED));
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE);

  // Minimised and restored, it comes back maximised; SW_RESTORE then returns to the normal place.
  ShowWindow(hwnd, SW_MINIMIZE);
  g_log.clear();
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_EQ(Find(WM_SIZE)->wp, WPARAM(SIZE_MAXIMIZED));
  EXPECT_EQ(Find(WM_SIZE)->lp, MAKELPARAM(1366, 768 - 23));
  g_log.clear();
  ShowWindow(hwnd, SW_RESTORE);
  GetWindowRect(hwnd, &wr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.right, 500);
  EXPECT_EQ(Find(WM_SIZE)->wp, WPARAM(SIZE_RESTORED));
  EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE);
  // The system menu command does the same as SW_MAXIMIZE.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  GetWindowRect(hwnd, &wr);
  EXPECT_EQ(wr.top, 100);
}

TEST_F(Win32Test, ShowWindowActivatesOnceAndFocusEventsOnlyReportChanges) {
  HWND hwnd = MakeWindow();
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWDEFAULT));
  EXPECT_EQ(Count(WM_ACTIVATE), 1);
  EXPECT_EQ(Find(WM_ACTIVATE)->wp, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  Drain();  // whatever SDL itself reports about the newly shown window
  EXPECT_EQ(Count(WM_ACTIVATE), 1);

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(SdlOf(hwnd));
  g_log.clear();
  for (Uint8 ev : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST,
                   SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    e.window.event = ev;
    SDL_PushEvent(&e);
  }
  Drain();
  auto seq = Sequence({WM_ACTIVATE});
  ASSERT_EQ(seq.size(), 2u) << Names(Sequence());
  std::vector<WPARAM> states;
  for (const Recorded& r : g_log)
    if (r.msg == WM_ACTIVATE) states.push_back(r.wp);
  EXPECT_EQ(states[0], WPARAM(WA_INACTIVE));
  EXPECT_EQ(states[1], WPARAM(WA_ACTIVE));

  // A window shown without activation is not active.
  HWND other =
      CreateWindowExA(0, "LumaveilTest", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(other, SW_SHOWNA);
  ClientState s;
  GetClientState(other, &s);
  EXPECT_TRUE(s.visible);
  EXPECT_FALSE(s.active);
  GetClientState(hwnd, &s);
  EXPECT_TRUE(s.active);
}

TEST_F(Win32Test, PresentFrameScalesToTheClientArea) {
  MakeWindow(WS_POPUP, 0);
  HWND hwnd = CreateWindowExA(0, "LumaveilTest", "p", WS_POPUP, 0, 0, 4, 2, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // A 2x1 frame, red | blue (alpha ignored), shown in a 4x2 client area.
  const uint32_t frame[2] = {0xFFFF0000u, 0x000000FFu};
  ASSERT_TRUE(PresentFrame(hwnd, frame, 2, 1, 2));
  SDL_Surface* s = SDL_GetWindowSurface(SdlOf(hwnd));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t p = 0;
      std::memcpy(&p, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
      Uint8 r, g, b;
      SDL_GetRGB(p, s->format, &r, &g, &b);
      EXPECT_EQ(r, x < 2 ? 255 : 0) << x << "," << y;
      EXPECT_EQ(b, x < 2 ? 0 : 255) << x << "," << y;
    }
  EXPECT_FALSE(PresentFrame(hwnd, nullptr, 2, 1, 2));
  EXPECT_FALSE(PresentFrame(hwnd, frame, 2, 1, 1));  // stride shorter than a row
  EXPECT_FALSE(PresentFrame(hwnd, frame, 0, 1, 2));
}
