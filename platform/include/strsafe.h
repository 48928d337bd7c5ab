// <strsafe.h>: the Windows SDK's bounded string functions, header-only as in the SDK. Each takes
// the destination's size in characters (StringCch...) or bytes (StringCb...), always leaves it
// terminated, and returns S_OK, STRSAFE_E_INSUFFICIENT_BUFFER when the result was truncated, or
// STRSAFE_E_INVALID_PARAMETER for a zero or oversized destination. Wide format strings follow
// the C library, as in <tchar.h>: %ls for WCHAR strings.
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

#include "windows.h"

#define STRSAFE_MAX_CCH 2147483647
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057L)

namespace lumaveil::strsafe {

template <class Char>
HRESULT Copy(Char* dest, size_t cch, const Char* src, size_t max_src) {
  if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  size_t n = 0;
  while (n + 1 < cch && n < max_src && src && src[n]) {
    dest[n] = src[n];
    ++n;
  }
  dest[n] = 0;
  return (src && n < max_src && src[n]) ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class Char>
HRESULT Length(const Char* s, size_t max, size_t* length) {
  if (!s || max > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  size_t n = 0;
  while (n < max && s[n]) ++n;
  if (length) *length = n < max ? n : 0;
  return n < max ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}

template <class Char>
HRESULT Cat(Char* dest, size_t cch, const Char* src) {
  size_t used = 0;
  if (!dest || FAILED(Length(dest, cch, &used))) return STRSAFE_E_INVALID_PARAMETER;
  return Copy(dest + used, cch - used, src, STRSAFE_MAX_CCH);
}

inline HRESULT Print(char* dest, size_t cch, const char* format, va_list args) {
  if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  const int n = vsnprintf(dest, cch, format, args);
  dest[cch - 1] = 0;
  return n >= 0 && size_t(n) < cch ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

inline HRESULT Print(wchar_t* dest, size_t cch, const wchar_t* format, va_list args) {
  if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  const int n = vswprintf(dest, cch, format, args);  // -1 when it does not fit
  dest[cch - 1] = 0;
  return n >= 0 ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

}  // namespace lumaveil::strsafe

inline HRESULT StringCchCopyA(LPSTR dest, size_t cch, LPCSTR src) {
  return lumaveil::strsafe::Copy(dest, cch, src, STRSAFE_MAX_CCH);
}
inline HRESULT StringCchCopyW(LPWSTR dest, size_t cch, LPCWSTR src) {
  return lumaveil::strsafe::Copy(dest, cch, src, STRSAFE_MAX_CCH);
}
inline HRESULT StringCchCopyNA(LPSTR dest, size_t cch, LPCSTR src, size_t max) {
  return lumaveil::strsafe::Copy(dest, cch, src, max);
}
inline HRESULT StringCchCopyNW(LPWSTR dest, size_t cch, LPCWSTR src, size_t max) {
  return lumaveil::strsafe::Copy(dest, cch, src, max);
}
inline HRESULT StringCchCatA(LPSTR dest, size_t cch, LPCSTR src) { return lumaveil::strsafe::Cat(dest, cch, src); }
inline HRESULT StringCchCatW(LPWSTR dest, size_t cch, LPCWSTR src) { return lumaveil::strsafe::Cat(dest, cch, src); }
inline HRESULT StringCchLengthA(LPCSTR s, size_t max, size_t* length) {
  return lumaveil::strsafe::Length(s, max, length);
}
inline HRESULT StringCchLengthW(LPCWSTR s, size_t max, size_t* length) {
  return lumaveil::strsafe::Length(s, max, length);
}
inline HRESULT StringCchVPrintfA(LPSTR dest, size_t cch, LPCSTR format, va_list args) {
  return lumaveil::strsafe::Print(dest, cch, format, args);
}
inline HRESULT StringCchVPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, va_list args) {
  return lumaveil::strsafe::Print(dest, cch, format, args);
}
inline HRESULT StringCchPrintfA(LPSTR dest, size_t cch, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = lumaveil::strsafe::Print(dest, cch, format, args);
  va_end(args);
  return hr;
}
inline HRESULT StringCchPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = lumaveil::strsafe::Print(dest, cch, format, args);
  va_end(args);
  return hr;
}
// The byte-counted forms: cb / sizeof(character) characters.
inline HRESULT StringCbCopyA(LPSTR dest, size_t cb, LPCSTR src) { return StringCchCopyA(dest, cb, src); }
inline HRESULT StringCbCopyW(LPWSTR dest, size_t cb, LPCWSTR src) {
  return StringCchCopyW(dest, cb / sizeof(WCHAR), src);
}
inline HRESULT StringCbCatA(LPSTR dest, size_t cb, LPCSTR src) { return StringCchCatA(dest, cb, src); }
inline HRESULT StringCbCatW(LPWSTR dest, size_t cb, LPCWSTR src) {
  return StringCchCatW(dest, cb / sizeof(WCHAR), src);
}
inline HRESULT StringCbPrintfA(LPSTR dest, size_t cb, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = lumaveil::strsafe::Print(dest, cb, format, args);
  va_end(args);
  return hr;
}
inline HRESULT StringCbPrintfW(LPWSTR dest, size_t cb, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = lumaveil::strsafe::Print(dest, cb / sizeof(WCHAR), format, args);
  va_end(args);
  return hr;
}

#ifdef UNICODE
#define StringCchCopy StringCchCopyW
#define StringCchCopyN StringCchCopyNW
#define StringCchCat StringCchCatW
#define StringCchLength StringCchLengthW
#define StringCchPrintf StringCchPrintfW
#define StringCchVPrintf StringCchVPrintfW
#define StringCbCopy StringCbCopyW
#define StringCbCat StringCbCatW
#define StringCbPrintf StringCbPrintfW
#else
#define StringCchCopy StringCchCopyA
#define StringCchCopyN StringCchCopyNA
#define StringCchCat StringCchCatA
#define StringCchLength StringCchLengthA
#define StringCchPrintf StringCchPrintfA
#define StringCchVPrintf StringCchVPrintfA
#define StringCbCopy StringCbCopyA
#define StringCbCat StringCbCatA
#define StringCbPrintf StringCbPrintfA
#endif
