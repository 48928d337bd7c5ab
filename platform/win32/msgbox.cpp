// MessageBoxA: a real modal box through SDL (in a browser, the page's own dialog); without a
// display the text goes to standard error.
#include "state.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

using namespace lumaveil::win32;

namespace {

struct ButtonSet {
  int count;
  int ids[3];
  const char* labels[3];
};

// Buttons of each MB_ type, in the order they appear.
constexpr ButtonSet kButtonSets[] = {
    {1, {IDOK}, {"OK"}},                                              // MB_OK
    {2, {IDOK, IDCANCEL}, {"OK", "Cancel"}},                          // MB_OKCANCEL
    {3, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}},  // MB_ABORTRETRYIGNORE
    {3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}},            // MB_YESNOCANCEL
    {2, {IDYES, IDNO}, {"Yes", "No"}},                                // MB_YESNO
    {2, {IDRETRY, IDCANCEL}, {"Retry", "Cancel"}},                    // MB_RETRYCANCEL
};

#ifdef __EMSCRIPTEN__
// A page has alert (one button) and confirm (two answers): confirm's OK is the box's first
// button, its Cancel the box's Cancel button, or its last where it has none. The text also goes
// to the console, which keeps a record of what was shown, and to the page's onMessageBox, which
// keeps it in view once the dialog is gone.
int PageDialog(const ButtonSet& set, const char* caption, const char* text) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  EM_ASM(
      {
        if (Module['onMessageBox']) Module['onMessageBox'](UTF8ToString($0), UTF8ToString($1));
      },
      caption, text);
  if (set.count == 1) {
    EM_ASM({ alert(UTF8ToString($0) + "\n\n" + UTF8ToString($1)); }, caption, text);
    return set.ids[0];
  }
  if (EM_ASM_INT({ return confirm(UTF8ToString($0) + "\n\n" + UTF8ToString($1)) ? 1 : 0; }, caption, text))
    return set.ids[0];
  for (int i = 0; i < set.count; ++i)
    if (set.ids[i] == IDCANCEL) return IDCANCEL;
  return set.ids[set.count - 1];
}
#endif

}  // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  const char* text = lpText ? lpText : "";
  const char* caption = lpCaption ? lpCaption : "Error";  // the system's default caption
  UINT kind = uType & 0xF;
  if (kind >= sizeof(kButtonSets) / sizeof(kButtonSets[0])) {
    Fail(ERROR_INVALID_PARAMETER, "MessageBoxA", "unknown button type");
    return 0;
  }
  const ButtonSet& set = kButtonSets[kind];
  int default_index = int((uType >> 8) & 0xF);
  if (default_index >= set.count) default_index = 0;

  if (EnsureVideo() && !IsHeadless()) {
#ifdef __EMSCRIPTEN__
    return PageDialog(set, caption, text);
#endif
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < set.count; ++i) {
      Uint32 flags = 0;
      if (i == default_index) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      bool cancels = set.ids[i] == IDCANCEL || (set.count == 1);
      if (cancels) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      buttons[i] = SDL_MessageBoxButtonData{flags, set.ids[i], set.labels[i]};
    }
    Uint32 icon = 0;
    switch (uType & 0xF0) {
      case MB_ICONERROR:
        icon = SDL_MESSAGEBOX_ERROR;
        break;
      case MB_ICONWARNING:
        icon = SDL_MESSAGEBOX_WARNING;
        break;
      case MB_ICONINFORMATION:
      case MB_ICONQUESTION:
        icon = SDL_MESSAGEBOX_INFORMATION;
        break;
      default:
        break;
    }
    auto owner = LookupWindow(hWnd);
    SDL_MessageBoxData data{icon, owner ? owner->sdl : nullptr, caption, text, set.count, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) == 0) {
      if (pressed < 0) {
        // Closed without a button: Cancel where the box has one, else its only button.
        pressed = set.count == 1 ? set.ids[0] : 0;
        for (int i = 0; i < set.count; ++i)
          if (set.ids[i] == IDCANCEL) pressed = IDCANCEL;
        if (!pressed) pressed = set.ids[default_index];
      }
      return pressed;
    }
    // No box could be shown on this display: report it like the headless case below.
  }
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  return set.ids[default_index];
}
