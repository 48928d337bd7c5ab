// Internal state of the Win32 layer: window classes, windows, the posted-message queue,
// the input state and the configuration read from LUMAVEIL_* variables.
//
// Conventions: every rectangle is in screen pixels with y pointing down; a window's `window`
// and `client` rectangles are its normal (restored) placement and are the truth that
// GetWindowRect / GetClientRect / ClientToScreen report. The SDL window mirrors the client
// rectangle. All of this state belongs to the thread running the message loop; only the
// posted queue is shared (PostMessageA may come from another thread).
#pragma once

#include <windows.h>

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumaveil::win32 {

// >>configuration (config.cpp)
struct Config {
  int screen_width = 1366;  // virtual screen without a display (LUMAVEIL_SCREEN=WxH)
  int screen_height = 768;
  int frame_ms = 0;               // LUMAVEIL_FRAME_MS: counter advance per frame; 0 = real clock
  std::vector<std::string> fail;  // LUMAVEIL_FAIL: call names that are made to fail
  std::string capture_dir;        // LUMAVEIL_CAPTURE: write every frame here ("" = off)
  std::string script_path;        // LUMAVEIL_SCRIPT: scripted input ("" = none)
  bool debug = false;             // LUMAVEIL_DEBUG=1: failing calls say why on stderr
  int threads = 0;                // LUMAVEIL_THREADS: device threads with the caller, 1..64; 0 = per CPU
};
// Parses the LUMAVEIL_* variables. On a malformed value returns false with a one-line message
// in *error and leaves the default for that value.
bool ParseConfig(Config* out, std::string* error);
const Config& GetConfig();  // parsed on first use (a malformed value is reported on stderr)
void ReloadConfig();        // parses again

// >>errors (errors.cpp)
// Sets the thread's last error and, under LUMAVEIL_DEBUG=1, says why on stderr (debug_report.h).
void Fail(DWORD code, const char* call, const char* why);

// >>video and screen (video.cpp)
bool EnsureVideo();  // SDL video initialised (offscreen driver without a display)
bool IsHeadless();   // no display: offscreen/dummy driver
bool IsX11();
SIZE ScreenSize();  // the primary screen in pixels

// >>X11 details (x11.cpp); all are no-ops on other drivers
// Keeps X protocol errors (requests racing with a window's destruction) from ending the process.
void X11InstallErrorHandler();
void X11SetWindowClass(SDL_Window* window, const std::string& class_name);
// Puts the client area of a shown window at (x, y) under a reparenting window manager, waiting
// (bounded) for the manager to frame it with or without decoration as asked. False when there is
// no such manager (or not X11, or hidden): then SDL_SetWindowPosition places the window exactly.
bool X11PlaceClient(SDL_Window* window, int x, int y, bool decorated);

#ifdef __EMSCRIPTEN__
// In a page, a popup window covering the screen is the canvas in the browser's full screen
// (page_fullscreen.cpp): `on` asks for it, false leaves it.
void ShowPageFullscreen(bool on);
// Gives the program's turn back to the page until the page's next turn (page_yield.cpp).
void YieldToPage();
#endif

// >>classes and windows (window.cpp)
struct WindowClass {
  ATOM atom = 0;
  std::string name;  // as registered; compared case-insensitively
  UINT style = 0;    // CS_*
  WNDPROC proc = nullptr;
  HBRUSH background = nullptr;  // hbrBackground: what WM_ERASEBKGND paints (null: nothing)
  bool unicode = false;         // registered through a ...W function: text messages carry WCHARs
  int window_count = 0;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  std::string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  RECT window{};  // outer rectangle, normal placement
  RECT client{};  // client rectangle in screen coordinates, normal placement
  bool visible = false;
  bool minimised = false;
  bool maximised = false;  // `window` is the maximised placement, `normal_window` the other
  RECT normal_window{};
  bool topmost = false;
  bool destroying = false;  // DestroyWindow is running
  bool destroyed = false;
  bool needs_paint = false;  // the update region is not empty
  bool needs_erase = false;  // BeginPaint sends WM_ERASEBKGND first
  int replacements = 0;      // times a misplaced caption-less window was put back in a row
  SDL_Window* sdl = nullptr;
  Uint32 sdl_id = 0;
  // Present scratch: column map for scaling, reused while sizes stay the same.
  std::vector<int> scale_columns;
  int scale_src_width = -1;
  int scale_dst_width = -1;
  // Direct presents (AcquireFrameTarget): who was lent the surface for the frame being drawn,
  // and whose frame the surface holds (null: a copied present or nothing known).
  const void* frame_lent_to = nullptr;
  const void* frame_owner = nullptr;
};

std::shared_ptr<Window> LookupWindow(HWND hwnd);  // null for unknown or destroyed
// The same, failing with ERROR_INVALID_WINDOW_HANDLE for `call` when there is none.
std::shared_ptr<Window> CheckedWindow(HWND hwnd, const char* call);
std::shared_ptr<Window> LookupSdlWindow(Uint32 sdl_id);
std::vector<std::shared_ptr<Window>> AllWindows();
LRESULT SendTo(Window& w, UINT msg, WPARAM wp, LPARAM lp);  // calls the window procedure

// What a class registration asks for, whichever character set it came in.
struct ClassRequest {
  UINT style;
  WNDPROC proc;
  int cls_extra, wnd_extra;
  HBRUSH background;
  const char* name;  // UTF-8
  bool unicode;      // registered through a ...W function
};
ATOM RegisterWindowClass(const ClassRequest& request, const char* call);
// CreateWindowExA / CreateWindowExW: names in UTF-8, while the CREATESTRUCT the window procedure
// receives carries the caller's own strings (`cs_name`, `cs_class`, either character set).
struct CreateRequest {
  DWORD ex_style;
  const char* class_name;  // UTF-8, or an atom
  const char* title;       // UTF-8 (may be null)
  DWORD style;
  int x, y, width, height;
  HWND parent;
  HMENU menu;
  HINSTANCE instance;
  LPVOID param;
  const void* cs_name;
  const void* cs_class;
};
HWND CreateWindowFor(const CreateRequest& request, const char* call);

// Frame rectangle thickness (left, top, right, bottom) that AdjustWindowRectEx adds for a style.
RECT FrameInsets(DWORD style, BOOL menu, DWORD ex_style);

// Activation and minimise/restore, shared by ShowWindow and the SDL event translation.
void ActivateWindow(Window& w, WORD how);      // WA_ACTIVE / WA_CLICKACTIVE; no-op when active
void DeactivateWindow(Window& w);              // no-op when not active
void MinimiseWindow(Window& w);                // no-op when minimised
void RestoreWindow(Window& w, bool activate);  // no-op when not minimised
// The window manager (or the user through it) resized / moved the client area.
void ResizeFromSystem(Window& w, int client_width, int client_height);
void MoveFromSystem(Window& w, int client_x, int client_y);
HWND ActiveWindow();
void ResetWindows();  // for tests: drops every window and class

// >>window text (window_text.cpp)
// DefWindowProcA (`wide` false) and DefWindowProcW's answer to WM_SETTEXT, WM_GETTEXT and
// WM_GETTEXTLENGTH from the title; false for other messages.
bool DefaultTextMessage(Window& w, UINT msg, WPARAM wp, LPARAM lp, bool wide, LRESULT* result);

// >>painting and brushes (paint.cpp, gdi.cpp)
// The colour a brush paints (stock, system-colour or solid brush); false for NULL_BRUSH and
// unknown handles.
bool BrushColour(HBRUSH brush, COLORREF* out);
// The window the DC of BeginPaint / GetDC(hwnd) stands for (null for the screen DC or unknown).
HWND WindowOfDc(HDC dc);
HDC DcOfWindow(HWND hwnd);
// Fills part of the client area on screen (client coordinates; clipped); not a presented frame.
void FillClient(Window& w, const RECT& area, COLORREF colour);
// Marks the window as needing paint (and an erase when asked).
void InvalidateWindow(Window& w, bool erase);

// >>timers (timer.cpp)
// The first due timer that matches the filter, as a WM_TIMER message; with `remove` its next
// due time starts now. `wait_instead`: under LUMAVEIL_FRAME_MS time stands still between frames,
// so a thread about to block takes the next timer as due.
bool TakeDueTimer(HWND filter, bool remove, bool wait_instead, MSG* out);
// Milliseconds until the next timer is due (-1: no timer).
int MillisecondsToNextTimer();
void DropTimersFor(HWND hwnd);
void ResetTimers();

// >>message queue (queue.cpp)
// Posts to the thread's posted-message queue; false when it is full.
bool PostToQueue(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);
// Appends to the input queue (keyboard and mouse from SDL); false when it is full. A mouse message
// from outside the client area (`needs_capture`) is delivered only if, when the thread retrieves
// it, the window holds the capture: the application may set it while handling an earlier message.
bool PostInput(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, bool needs_capture = false);
void DropMessagesFor(HWND hwnd);
void ResetQueue();

// >>input translation (input.cpp)
// Turns one SDL event into sent or posted messages.
void TranslateSdlEvent(const SDL_Event& e);
// Character that TranslateMessage produces for a key-down (0 for none), given the modifier state.
struct KeyModifiers {
  bool shift, ctrl, alt, caps, num;
};
unsigned CharacterForKey(unsigned vk, KeyModifiers mods);
// Keyboard state as the thread sees it (updated as key messages are retrieved).
void NoteRetrievedMessage(const MSG& msg);
KeyModifiers RetrievedModifiers();
void ResetInput();
POINT CursorScreenPosition();
// Bit 15 set while down: at pump time (`async`) or as retrieved; bit 0 the toggle as retrieved.
SHORT KeyState(unsigned vk, bool async);

// Releases the mouse capture if hwnd holds it (the window is going away or hidden).
void DropCapture(HWND hwnd);

// The process's whole command line (GetCommandLineA), set by the entry point; empty before.
std::string& ProcessCommandLine();

// The program's module handle (WinMain's hInstance, GetModuleHandle(NULL)): the classic image base.
inline HINSTANCE ProgramModule() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x400000)); }

// >>frames and time (present.cpp, system.cpp)
uint64_t Milliseconds();  // from the performance counter
uint64_t PresentedFrames();
void ResetFrames();
// A frame LUMAVEIL_CAPTURE or a script's shot asked for could not be written (each was named
// on standard error): the run must not end as a success.
bool FramesUnwritten();
// Keeps the process's CPU mask as it was before any thread was pinned (first call wins).
void RecordProcessAffinity();

// >>scripted input (script_runner.cpp)
// Called while pumping events: pushes the SDL events of due script lines (those of frame N once
// N-1 frames were presented; the next line at once while no window is active).
void FeedScript();
// Forgets the installed script; the next pump reads LUMAVEIL_SCRIPT again.
void ResetScript();
// Files the script wants presented frame `frame` (counted from 1) written to.
const std::vector<std::string>& ScriptShotsFor(uint64_t frame);

}  // namespace lumaveil::win32
