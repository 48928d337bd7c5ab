// The process entry point of a Win32 application on this platform (library win32_entry).
//
// Records the process's CPU mask before the application can pin its thread, validates every
// LUMAVEIL_* variable and the script (exit code 2 with a one-line message when one is malformed),
// then calls WinMain (or, in a program that defines wWinMain instead, wWinMain with the command
// line as WCHARs) with SW_SHOWDEFAULT and returns its result (1 instead of 0 when a frame
// LUMAVEIL_CAPTURE or a script's shot asked for could not be written).
#include "script.h"
#include "state.h"
#include "win32_testing.h"
#include "win32_text.h"

#include <cstdio>
#include <string>

using namespace lumaveil::win32;

// A program defines one of the two entry points; the other stays null.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) __attribute__((weak));
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) __attribute__((weak));

namespace {

// Arguments from `first` on joined with spaces; an argument with blanks (or an empty one) is quoted.
std::string CommandLine(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (i > first) line += ' ';
    std::string arg = argv[i];
    if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
      line += '"' + arg + '"';
    else
      line += arg;
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  RecordProcessAffinity();
  Config config;
  std::string error;
  if (!ParseConfig(&config, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!config.script_path.empty() && !LoadScriptFile(config.script_path, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // WinMain's line leaves out the program, GetCommandLine's has it.
  std::string command_line = CommandLine(argc, argv, 1);
  ProcessCommandLine() = CommandLine(argc, argv, 0);
  HINSTANCE instance = ProgramModule();
  int result;
  if (WinMain) {
    result = WinMain(instance, nullptr, command_line.data(), SW_SHOWDEFAULT);
  } else if (wWinMain) {
    std::wstring wide = WideFromUtf8(command_line);
    result = wWinMain(instance, nullptr, wide.data(), SW_SHOWDEFAULT);
  } else {
    std::fprintf(stderr, "the program defines neither WinMain nor wWinMain\n");
    result = 1;
  }
  // Pictures the run was asked for and did not write fail it, so no caller takes them as made.
  if (result == 0 && FramesUnwritten()) result = 1;
  ShutdownPlatform();
  return result;
}
