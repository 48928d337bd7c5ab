// X11 specifics SDL does not cover: the WM_CLASS of a window and keeping the client area where
// our rectangles say under a window manager that decorates windows.
//
// A reparenting manager (openbox) takes the position of a newly mapped window as the corner of
// its frame, so the client ends up shifted by the decoration. Once the manager has framed the
// window (_NET_FRAME_EXTENTS is set) a configure request for (x - left, y - top) puts the client
// at (x, y). Without a manager positions are honoured as they are and nothing is done.
#include "state.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumaveil::win32 {
namespace {

bool X11Handles(SDL_Window* window, Display** display, ::Window* xwindow) {
  if (!window || !IsX11()) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr && *xwindow != 0;
}

bool HasWindowManager(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool present = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return present;
}

// Frame extents the manager set on the window: left, right, top, bottom. False until framed.
bool FrameExtents(Display* display, ::Window xwindow, long out[4]) {
  Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
  if (extents == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool ok = XGetWindowProperty(display, xwindow, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 4;
  if (ok)
    for (int i = 0; i < 4; ++i) out[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return ok;
}

}  // namespace

void X11SetWindowClass(SDL_Window* window, const std::string& class_name) {
  Display* display;
  ::Window xwindow;
  if (!X11Handles(window, &display, &xwindow)) return;
  std::string name = class_name;
  XClassHint hint;
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, xwindow, &hint);
  XFlush(display);
}

void X11SettleClientPosition(SDL_Window* window, int x, int y) {
  Display* display;
  ::Window xwindow;
  if (!X11Handles(window, &display, &xwindow) || !HasWindowManager(display)) return;
  // Only a reparenting manager moves the client away from where it was asked to be.
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  auto reparented = [&] {
    if (!XQueryTree(display, xwindow, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
  };
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return;
  const Uint32 start = SDL_GetTicks();
  long requested_for[2] = {-1, -1};  // extents (left, top) the last move was computed with
  while (SDL_GetTicks() - start < 500) {
    XSync(display, False);
    long ext[4];
    bool framed = reparented();
    if (!framed && SDL_GetTicks() - start > 100) break;  // no manager is framing this window
    if (framed && FrameExtents(display, xwindow, ext)) {
      int ax = 0, ay = 0;
      ::Window child;
      XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &ax, &ay, &child);
      if (ax == x && ay == y) break;
      if (ext[0] != requested_for[0] || ext[2] != requested_for[1]) {
        XMoveWindow(display, xwindow, int(x - ext[0]), int(y - ext[2]));
        requested_for[0] = ext[0];
        requested_for[1] = ext[2];
      }
    }
    SDL_Delay(2);
  }
  XFlush(display);
}

}  // namespace lumaveil::win32
