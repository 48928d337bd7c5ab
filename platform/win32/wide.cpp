// The ...W twins of the layer's string functions: each converts its strings between UTF-32 and
// the UTF-8 the layer keeps, and calls the shared implementation behind the ...A form.
#include "state.h"
#include "win32_text.h"

#include <algorithm>
#include <cstring>

using namespace lumaveil::win32;

namespace {

bool IsIntegerName(LPCWSTR name) { return IS_INTRESOURCE(name); }

// A class or resource name: an atom / integer resource passes through as it is.
bool NameArgument(LPCWSTR name, std::string* storage, LPCSTR* out, const char* call) {
  if (!name || IsIntegerName(name)) {
    *out = reinterpret_cast<LPCSTR>(name);
    return true;
  }
  if (!Utf8FromWide(name, storage)) {
    Fail(ERROR_NO_UNICODE_TRANSLATION, call, "string is not valid Unicode");
    return false;
  }
  *out = storage->c_str();
  return true;
}

bool TextArgument(LPCWSTR text, std::string* out, const char* call) {
  if (Utf8FromWide(text, out)) return true;
  Fail(ERROR_NO_UNICODE_TRANSLATION, call, "string is not valid Unicode");
  return false;
}

ATOM RegisterWide(UINT style, WNDPROC proc, int cls_extra, int wnd_extra, HBRUSH background, LPCWSTR name,
                  const char* call) {
  std::string utf8;
  LPCSTR class_name;
  if (!NameArgument(name, &utf8, &class_name, call)) return 0;
  return RegisterWindowClass({style, proc, cls_extra, wnd_extra, background, class_name, true}, call);
}

}  // namespace

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) {
    Fail(ERROR_INVALID_PARAMETER, "RegisterClassExW", "cbSize is not sizeof(WNDCLASSEXW)");
    return 0;
  }
  return RegisterWide(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hbrBackground, wc->lpszClassName,
                      "RegisterClassExW");
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    Fail(ERROR_INVALID_PARAMETER, "RegisterClassW", "null class");
    return 0;
  }
  return RegisterWide(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hbrBackground, wc->lpszClassName,
                      "RegisterClassW");
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  std::string utf8;
  LPCSTR name;
  if (!NameArgument(lpClassName, &utf8, &name, "UnregisterClassW")) return FALSE;
  return UnregisterClassA(name, hInstance);
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  std::string class_utf8, title;
  LPCSTR class_name;
  if (!NameArgument(lpClassName, &class_utf8, &class_name, "CreateWindowExW") ||
      !TextArgument(lpWindowName, &title, "CreateWindowExW"))
    return nullptr;
  return CreateWindowFor({dwExStyle, class_name, lpWindowName ? title.c_str() : nullptr, dwStyle, X, Y, nWidth, nHeight,
                          hWndParent, hMenu, hInstance, lpParam, lpWindowName, lpClassName},
                         "CreateWindowExW");
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return GetWindowLongA(hWnd, nIndex); }
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) { return SetWindowLongA(hWnd, nIndex, dwNewLong); }
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return GetWindowLongPtrA(hWnd, nIndex); }
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return SetWindowLongPtrA(hWnd, nIndex, dwNewLong);
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  std::string utf8;
  LPCSTR name;
  if (!NameArgument(lpIconName, &utf8, &name, "LoadIconW")) return nullptr;
  return LoadIconA(hInstance, name);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  std::string utf8;
  LPCSTR name;
  if (!NameArgument(lpCursorName, &utf8, &name, "LoadCursorW")) return nullptr;
  return LoadCursorA(hInstance, name);
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::string text, caption;
  if (!TextArgument(lpText, &text, "MessageBoxW") || !TextArgument(lpCaption, &caption, "MessageBoxW")) return 0;
  return MessageBoxA(hWnd, text.c_str(), lpCaption ? caption.c_str() : nullptr, uType);
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  std::string class_storage, title;
  LPCSTR class_name;
  if (!NameArgument(lpClassName, &class_storage, &class_name, "FindWindowW")) return nullptr;
  if (lpWindowName && !TextArgument(lpWindowName, &title, "FindWindowW")) return nullptr;
  return FindWindowA(class_name, lpWindowName ? title.c_str() : nullptr);
}

LPWSTR WINAPI GetCommandLineW(void) {
  static std::wstring line;  // the process's, made once as the real one is
  if (line.empty()) line = WideFromUtf8(GetCommandLineA());
  return line.data();
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  std::string name;
  if (!TextArgument(lpModuleName, &name, "GetModuleHandleW")) return nullptr;
  return GetModuleHandleA(lpModuleName ? name.c_str() : nullptr);
}

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  std::string text;
  if (lpOutputString && Utf8FromWide(lpOutputString, &text)) OutputDebugStringA(text.c_str());
}
