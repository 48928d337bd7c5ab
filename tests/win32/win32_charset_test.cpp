// Both character sets: the ...W functions against the ...A ones, the conversion between UTF-32
// WCHARs and the layer's UTF-8, and what a window created by each form receives.
#include <strsafe.h>

#include "recorder.h"
#include "win32_text.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

using lumaveil::win32::Utf8FromWide;
using lumaveil::win32::WideFromUtf8;

TEST(Win32Text, ConvertsEveryPlaneBothWaysAndRejectsWhatIsNotUnicode) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"", ""},
      {L"A", "A"},
      {L"\u00FC", "\xC3\xBC"},              // 2 bytes
      {L"\u20AC", "\xE2\x82\xAC"},          // 3 bytes
      {L"\U0001F600", "\xF0\x9F\x98\x80"},  // 4 bytes: one WCHAR here, a surrogate pair on Windows
      {L"a\u00FC\u20AC\U0010FFFF", "a\xC3\xBC\xE2\x82\xAC\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string utf8;
    ASSERT_TRUE(Utf8FromWide(c.wide.c_str(), &utf8));
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
  }
  std::string out;
  const wchar_t surrogate[] = {L'a', wchar_t(0xD800), 0};
  const wchar_t too_big[] = {wchar_t(0x110000), 0};
  EXPECT_FALSE(Utf8FromWide(surrogate, &out));
  EXPECT_FALSE(Utf8FromWide(too_big, &out));
  EXPECT_TRUE(Utf8FromWide(static_cast<LPCWSTR>(nullptr), &out));
  EXPECT_EQ(out, "");
}

TEST(Win32Text, MalformedUtf8BecomesOneReplacementPerBadByte) {
  const struct {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"\xC3", L"\uFFFD"},                                // truncated
      {"\xC3x", L"\uFFFDx"},                              // continuation missing
      {"\x80z", L"\uFFFDz"},                              // stray continuation
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
}

// The bounded string functions: always terminated, truncation and bad sizes reported.
TEST(Win32Strsafe, BoundedCopiesCatsAndPrintsInBothForms) {
  char a[6];
  EXPECT_EQ(StringCchCopyA(a, 6, "hello"), S_OK);
  EXPECT_STREQ(a, "hello");
  EXPECT_EQ(StringCchCopyA(a, 6, "hello!"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(a, "hello");
  EXPECT_EQ(StringCchCopyA(a, 0, "x"), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchCopyNA(a, 6, "abcdef", 2), S_OK);
  EXPECT_STREQ(a, "ab");
  EXPECT_EQ(StringCchCatA(a, 6, "cd"), S_OK);
  EXPECT_EQ(StringCchCatA(a, 6, "ef"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(a, "abcde");
  EXPECT_EQ(StringCchPrintfA(a, 6, "%d-%d", 12, 345), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(a, "12-34");
  size_t length = 99;
  EXPECT_EQ(StringCchLengthA(a, 6, &length), S_OK);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(StringCchLengthA(a, 5, &length), STRSAFE_E_INVALID_PARAMETER);  // no terminator within 5

  wchar_t w[4];
  EXPECT_EQ(StringCbCopyW(w, sizeof w, L"\u00E4\u00F6\u00FC"), S_OK);
  EXPECT_STREQ(w, L"\u00E4\u00F6\u00FC");
  EXPECT_EQ(StringCchPrintfW(w, 4, L"%ls%d", L"ab", 12), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(w[3], L'\0');
  EXPECT_EQ(StringCchPrintfW(w, 4, L"%d", 123), S_OK);
  EXPECT_STREQ(w, L"123");
}

// The lpszName / lpszClass WM_CREATE saw, as the caller's own pointers.
const void* g_created_name = nullptr;
const void* g_created_class = nullptr;

LRESULT CALLBACK CreateRecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    g_created_name = cs->lpszName;
    g_created_class = cs->lpszClass;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class Win32WideTest : public Win32Test {};

TEST_F(Win32WideTest, WideClassAndWindowSeeTheirOwnStringsAndShareTheTitleWithTheAForms) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CreateRecordingProc;
  wc.lpszClassName = L"Wide\u00C4Class";
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  const wchar_t* title = L"Gr\u00FC\u00DFe \u2713";
  HWND hwnd =
      CreateWindowW(L"wide\u00C4CLASS", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr) << "class names compare case-insensitively in both character sets";
  EXPECT_EQ(g_created_name, title);

  wchar_t wide[32];
  EXPECT_EQ(GetWindowTextW(hwnd, wide, 32), 7);
  EXPECT_STREQ(wide, title);
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 7);
  char utf8[32];
  EXPECT_EQ(GetWindowTextA(hwnd, utf8, 32), 11);  // bytes, not characters
  EXPECT_STREQ(utf8,
               "Gr\xC3\xBC\xC3\x9F"
               "e \xE2\x9C\x93");
  EXPECT_EQ(GetWindowTextLengthA(hwnd), 11);
  EXPECT_EQ(GetWindowTextW(hwnd, wide, 3), 2);  // cut to nMaxCount - 1 and terminated
  EXPECT_STREQ(wide, L"Gr");

  ASSERT_TRUE(SetWindowTextA(hwnd, "fps: 60"));
  EXPECT_EQ(GetWindowTextW(hwnd, wide, 32), 7);
  EXPECT_STREQ(wide, L"fps: 60");
  // FindWindow by class, title or both, in either form; names compare without regard to case.
  EXPECT_EQ(FindWindowW(L"WIDE\u00C4class", nullptr), hwnd);
  EXPECT_EQ(FindWindowA(nullptr, "FPS: 60"), hwnd);
  EXPECT_EQ(FindWindowW(reinterpret_cast<LPCWSTR>(uintptr_t(atom)), L"fps: 60"), hwnd);
  EXPECT_EQ(FindWindowA(nullptr, "fps: 61"), nullptr);
  EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
  const wchar_t bad[] = {L'x', wchar_t(0xDC00), 0};
  EXPECT_FALSE(SetWindowTextW(hwnd, bad));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));

  // By atom, as MAKEINTATOM passes it: WM_CREATE gets the atom back.
  HWND by_atom = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(uintptr_t(atom)), nullptr, WS_POPUP, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(by_atom, nullptr);
  EXPECT_EQ(g_created_class, reinterpret_cast<const void*>(uintptr_t(atom)));
  EXPECT_EQ(GetWindowTextW(by_atom, wide, 32), 0);
  DestroyWindow(by_atom);
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(L"WIDE\u00C4CLASS", nullptr));
}

// The title travels as WM_SETTEXT / WM_GETTEXT in the character set of the window's class,
// whichever form the caller used; a procedure that answers them itself is believed.
std::wstring g_wide_text_seen;
LRESULT CALLBACK WideTextProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) g_wide_text_seen = reinterpret_cast<LPCWSTR>(lp);
  if (msg == WM_GETTEXTLENGTH && g_wide_text_seen == L"fixed") return 5;
  if (msg == WM_GETTEXT && g_wide_text_seen == L"fixed") {
    std::wcsncpy(reinterpret_cast<LPWSTR>(lp), L"\u00C4rger", wp);  // its own answer
    return 5;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST_F(Win32WideTest, TitleMessagesUseTheCharacterSetOfTheWindowsClass) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WideTextProc;
  wc.lpszClassName = L"WideText";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND wide = CreateWindowW(L"WideText", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(SetWindowTextA(wide, "caf\xC3\xA9"));
  EXPECT_EQ(g_wide_text_seen, L"caf\u00E9") << "converted for the W procedure";
  char narrow[16];
  EXPECT_EQ(GetWindowTextA(wide, narrow, 16), 5);
  EXPECT_STREQ(narrow, "caf\xC3\xA9");
  EXPECT_EQ(GetWindowTextA(wide, narrow, 5), 3) << "cut before the two-byte character";
  EXPECT_STREQ(narrow, "caf");
  ASSERT_TRUE(SetWindowTextW(wide, L"fixed"));
  wchar_t text[16];
  EXPECT_EQ(GetWindowTextW(wide, text, 16), 5);
  EXPECT_STREQ(text, L"\u00C4rger");
  EXPECT_EQ(GetWindowTextLengthA(wide), 6);

  HWND narrow_window = MakeWindow(WS_POPUP, 0);
  g_log.clear();
  ASSERT_TRUE(SetWindowTextW(narrow_window, L"\u00E9t\u00E9"));
  ASSERT_NE(Find(WM_SETTEXT), nullptr);
  EXPECT_EQ(GetWindowTextLengthA(narrow_window), 5);
  EXPECT_EQ(GetWindowTextLengthW(narrow_window), 3);
  EXPECT_EQ(Count(WM_GETTEXTLENGTH), 2);
}

TEST_F(Win32WideTest, RegistrationChecksSizeAndNamesInBothForms) {
  WNDCLASSEXW wc{};
  wc.cbSize = 0;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"X";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  wc.cbSize = sizeof wc;
  const wchar_t bad[] = {wchar_t(0xD800), 0};
  wc.lpszClassName = bad;
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  wc.lpszClassName = L"X";
  EXPECT_NE(RegisterClassExW(&wc), 0);
  WNDCLASSA a{};
  a.lpfnWndProc = DefWindowProcA;
  a.lpszClassName = "x";
  EXPECT_EQ(RegisterClassA(&a), 0) << "the same name registered through the A form";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(RegisterClassA(nullptr), 0);
  EXPECT_EQ(RegisterClassW(nullptr), 0);
}

TEST_F(Win32WideTest, ResourcesModulesAndMessageBoxesTakeEitherForm) {
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)), LoadIconA(nullptr, MAKEINTRESOURCEA(32512)));
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  EXPECT_EQ(LoadIconW(nullptr, L"icon.ico"), nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleA(nullptr));
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"d3d9.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

  // Headless, a message box goes to standard error in UTF-8.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, L"\u00C9chec", L"Erreur", MB_OK), IDOK);
  OutputDebugStringW(L"debug \u2713\n");
  OutputDebugStringA("plain\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Erreur: \xC3\x89"
            "chec\ndebug \xE2\x9C\x93\nplain\n");
}

}  // namespace
