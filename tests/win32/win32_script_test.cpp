// The LUMAVEIL_SCRIPT parser (good and bad lines) and the runner feeding a message loop, plus
// LUMAVEIL_CAPTURE.
#include "recorder.h"

#include "script.h"
#include "state.h"
#include "win32_device.h"
#include "win32_testing.h"

#include <SDL_scancode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using lumaveil::win32::ParseScript;
using lumaveil::win32::ScriptKind;

TEST(Win32ScriptParser, AcceptsEveryCommand) {
  auto r = ParseScript(
      "# tour\n"
      "\n"
      "frame 10 key space\n"
      "frame 12 key alt+return   # full screen\n"
      "  frame 12   key ctrl+shift+f5\r\n"
      "frame 20 drag right 100 -6\n"
      "frame 25 move 40 -10\n"
      "frame 30 wheel -2\n"
      "frame 35 minimise\n"
      "frame 36 restore\n"
      "frame 40 shot out/my spot.png\n"
      "frame 50 close");
  ASSERT_TRUE(r.ok) << r.error;
  struct Expect {
    uint64_t frame;
    ScriptKind kind;
  };
  const Expect expected[] = {
      {10, ScriptKind::Key},          {12, ScriptKind::Key},        {12, ScriptKind::Key},
      {20, ScriptKind::MoveToCentre}, {20, ScriptKind::ButtonDown}, {21, ScriptKind::MoveBy},
      {22, ScriptKind::MoveBy},       {23, ScriptKind::MoveBy},     {24, ScriptKind::MoveBy},
      {24, ScriptKind::ButtonUp},     {25, ScriptKind::MoveBy},     {30, ScriptKind::Wheel},
      {35, ScriptKind::Minimise},     {36, ScriptKind::Restore},    {40, ScriptKind::Shot},
      {50, ScriptKind::Close},
  };
  ASSERT_EQ(r.actions.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.actions[i].frame, expected[i].frame) << i;
    EXPECT_EQ(r.actions[i].kind, expected[i].kind) << i;
  }
  EXPECT_EQ(r.actions[0].key, SDL_SCANCODE_SPACE);
  EXPECT_TRUE(r.actions[1].alt);
  EXPECT_EQ(r.actions[1].key, SDL_SCANCODE_RETURN);
  EXPECT_TRUE(r.actions[2].ctrl && r.actions[2].shift && !r.actions[2].alt);
  EXPECT_EQ(r.actions[2].key, SDL_SCANCODE_F5);
  EXPECT_EQ(r.actions[4].button, 3);
  int sum_dx = 0, sum_dy = 0;
  for (size_t i = 5; i < 9; ++i) {
    EXPECT_EQ(r.actions[i].dx, 25);
    sum_dx += r.actions[i].dx;
    sum_dy += r.actions[i].dy;
  }
  EXPECT_EQ(sum_dx, 100);
  EXPECT_EQ(sum_dy, -6);  // uneven steps still add up
  EXPECT_EQ(r.actions[10].dx, 40);
  EXPECT_EQ(r.actions[10].dy, -10);
  EXPECT_EQ(r.actions[11].notches, -2);
  EXPECT_EQ(r.actions[14].path, "out/my spot.png");
  EXPECT_EQ(r.actions[3].line, 6);
}

TEST(Win32ScriptParser, RejectsMalformedLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"key space", "script:1: expected 'frame N COMMAND'"},
      {"frame", "script:1: frame number must be 1..100000000"},
      {"frame 0 key a", "script:1: frame number must be 1..100000000"},
      {"frame -1 key a", "script:1: frame number must be 1..100000000"},
      {"frame x key a", "script:1: frame number must be 1..100000000"},
      {"frame 999999999 key a", "script:1: frame number must be 1..100000000"},
      {"frame 3", "script:1: missing command"},
      {"\n# ok\nframe 3 jump", "script:3: unknown command 'jump'"},
      {"frame 3 key", "script:1: usage: frame N key [alt+|shift+|ctrl+]NAME"},
      {"frame 3 key hyper+a", "script:1: unknown or repeated modifier 'hyper'"},
      {"frame 3 key alt+alt+a", "script:1: unknown or repeated modifier 'alt'"},
      {"frame 3 key f13", "script:1: unknown key 'f13'"},
      {"frame 3 key alt+", "script:1: unknown key ''"},
      {"frame 3 key A", "script:1: unknown key 'A'"},
      {"frame 3 drag left 10", "script:1: usage: frame N drag left|middle|right DX DY"},
      {"frame 3 drag up 1 2", "script:1: unknown button 'up'"},
      {"frame 3 drag left 1 2.5", "script:1: offsets must be integers within +-100000"},
      {"frame 3 move 1000000 0", "script:1: offsets must be integers within +-100000"},
      {"frame 3 wheel 0", "script:1: notches must be a non-zero integer within +-1000"},
      {"frame 3 wheel", "script:1: usage: frame N wheel NOTCHES"},
      {"frame 3 close now", "script:1: usage: frame N close"},
      {"frame 3 shot", "script:1: usage: frame N shot PATH"},
      {"frame 5 key a\nframe 4 key b", "script:2: frame numbers must not decrease"},
  };
  for (const Case& c : cases) {
    auto r = ParseScript(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_TRUE(r.actions.empty()) << c.text;
  }
  EXPECT_TRUE(ParseScript("").ok);
  EXPECT_TRUE(ParseScript("\n\n# nothing\n").ok);
  EXPECT_FALSE(ParseScript(std::string_view("frame 1 key a\0b", 15)).ok);  // binary junk
  // Lines are bounded, comments included.
  const std::string longest = "frame 1 key a #" + std::string(lumaveil::win32::kMaxScriptLineLength - 15, 'x');
  EXPECT_TRUE(ParseScript(longest + "\n").ok);
  auto r = ParseScript("frame 1 key a\n" + longest + "x\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "script:2: line longer than 8192 characters");
}

// Only a readable regular file of bounded size is read as a script; everything else is refused
// with a message and installs nothing, without reading (or waiting on) what it names.
TEST(Win32ScriptFile, RefusesWhatIsNotABoundedRegularFile) {
  const std::string dir = testing::TempDir() + "win32-script-file-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/good.txt") << "frame 1 key a\n";
  std::ofstream(dir + "/bad.txt") << "frame 1 fly\n";
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  {
    std::ofstream big(dir + "/big.txt");
    const std::string line = "frame 1 key a\n";
    for (size_t n = 0; n <= lumaveil::win32::kMaxScriptBytes; n += line.size()) big << line;
  }
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {dir + "/good.txt", ""},
      {dir + "/missing.txt", "script: cannot read " + dir + "/missing.txt"},
      {dir, "script: cannot read " + dir + ": not a regular file"},
      {"/dev/zero", "script: cannot read /dev/zero: not a regular file"},
      {dir + "/pipe", "script: cannot read " + dir + "/pipe: not a regular file"},
      {dir + "/big.txt", "script: " + dir + "/big.txt is larger than 16777216 bytes"},
      {dir + "/bad.txt", "script:1: unknown command 'fly'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(lumaveil::win32::LoadScriptFile(c.path, &error), c.error.empty()) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  lumaveil::win32::ResetScript();
  std::filesystem::remove_all(dir);
}

// Arbitrary bytes and mutated good scripts: always a clean result, never a crash.
TEST(Win32ScriptParser, SurvivesArbitraryInput) {
  const std::string seeds[] = {"frame 12 key alt+return\n", "frame 20 drag right 100 0\n", "frame 40 shot a b\n",
                               "frame 3 wheel -2 # x\n"};
  uint32_t rng = 12345;
  auto next = [&] { return rng = rng * 1664525u + 1013904223u; };
  for (int i = 0; i < 20000; ++i) {
    std::string text = seeds[next() % 4] + seeds[next() % 4];
    for (int k = int(next() % 6); k > 0; --k) {
      size_t at = next() % text.size();
      switch (next() % 3) {
        case 0:
          text[at] = char(next());
          break;
        case 1:
          text.insert(text.begin() + std::ptrdiff_t(at), char(next()));
          break;
        default:
          text.erase(at, 1);
          break;
      }
      if (text.empty()) text.push_back(' ');
    }
    auto r = ParseScript(text);
    if (r.ok) {
      for (const auto& a : r.actions) ASSERT_GE(a.frame, 1u) << text;
    } else {
      ASSERT_EQ(r.error.rfind("script:", 0), 0u) << text;
    }
  }
}

// A message loop like the demo's, presenting one frame per iteration while active.
class Win32ScriptRun : public Win32Test {
 protected:
  void Run(const char* script, int max_frames) {
    auto parsed = ParseScript(script);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    lumaveil::win32::InstallScript(parsed.actions);
    hwnd_ = MakeWindow(WS_POPUP, 0);
    MoveWindow(hwnd_, 0, 0, 64, 32, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    g_log.clear();
    std::vector<uint32_t> pixels(64 * 32, 0xFF336699u);
    frame_of_.clear();
    int idle = 0;
    while (IsWindow(hwnd_) && frames_ < max_frames && idle < 50) {
      MSG m;
      size_t before = g_log.size();
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      for (size_t i = before; i < g_log.size(); ++i) frame_of_.push_back(frames_ + 1);
      lumaveil::win32::ClientState s;
      if (!lumaveil::win32::GetClientState(hwnd_, &s)) break;
      if (s.active && !s.minimised) {
        lumaveil::win32::PresentFrame(hwnd_, pixels.data(), 64, 32, 64);
        ++frames_;
        idle = 0;
      } else {
        ++idle;
      }
    }
  }
  // The frame (1-based) during whose preparation the first `msg` was handled, 0 if never.
  int FrameOf(UINT msg, WPARAM wp) {
    for (size_t i = 0; i < g_log.size(); ++i)
      if (g_log[i].msg == msg && g_log[i].wp == wp) return i < frame_of_.size() ? frame_of_[i] : -1;
    return 0;
  }
  HWND hwnd_ = nullptr;
  int frames_ = 0;
  std::vector<int> frame_of_;
};

TEST_F(Win32ScriptRun, InputArrivesBeforeItsFrameAndShotsAreWritten) {
  std::string dir = testing::TempDir() + "win32-script-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::string script = "frame 1 key space\nframe 3 key shift+a\nframe 3 shot " + dir +
                       "/three.png\n"
                       "frame 5 wheel 1\nframe 6 drag left 8 4\n";
  Run(script.c_str(), 12);
  EXPECT_EQ(FrameOf(WM_KEYDOWN, VK_SPACE), 1);
  EXPECT_EQ(FrameOf(WM_CHAR, ' '), 1);
  EXPECT_EQ(FrameOf(WM_CHAR, 'A'), 3);
  EXPECT_EQ(FrameOf(WM_MOUSEWHEEL, MAKEWPARAM(0, 120)), 5);
  EXPECT_EQ(FrameOf(WM_LBUTTONDOWN, MK_LBUTTON), 6);
  EXPECT_EQ(FrameOf(WM_LBUTTONUP, 0), 10);
  const Recorded* down = Find(WM_LBUTTONDOWN);
  const Recorded* up = Find(WM_LBUTTONUP);
  ASSERT_TRUE(down && up);
  EXPECT_EQ(GET_X_LPARAM(down->lp), 32);  // the client centre
  EXPECT_EQ(GET_Y_LPARAM(down->lp), 16);
  EXPECT_EQ(GET_X_LPARAM(up->lp), 40);
  EXPECT_EQ(GET_Y_LPARAM(up->lp), 20);
  EXPECT_EQ(Count(WM_MOUSEMOVE), 5);  // to the centre, then four steps
  EXPECT_TRUE(std::filesystem::exists(dir + "/three.png"));
  std::filesystem::remove_all(dir);
}

TEST_F(Win32ScriptRun, LinesAfterAMinimiseArriveWhileNoFrameIsDrawn) {
  Run("frame 2 minimise\nframe 3 restore\nframe 4 close\n", 100);
  EXPECT_EQ(frames_, 3);  // frames 1-3 drawn; closed before frame 4
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(Names(Sequence({WM_SIZE, WM_CLOSE, WM_DESTROY})), "SIZE SIZE CLOSE DESTROY");
}

// A program whose main() is not the platform's still gets LUMAVEIL_SCRIPT, shots included of
// a frame it paints before its message loop first pumps.
TEST_F(Win32ScriptRun, ScriptFromTheEnvironment) {
  std::string path = testing::TempDir() + "win32-env-script-" + std::to_string(getpid()) + ".txt";
  std::string shot = testing::TempDir() + "win32-env-shot-" + std::to_string(getpid()) + ".png";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(("frame 1 shot " + shot + "\nframe 2 key x\nframe 3 close\n").c_str(), f);
  std::fclose(f);
  setenv("LUMAVEIL_SCRIPT", path.c_str(), 1);
  lumaveil::win32::ResetForTesting();
  hwnd_ = MakeWindow(WS_POPUP, 0);
  ShowWindow(hwnd_, SW_SHOW);
  std::vector<uint32_t> pixels(16, 0);
  lumaveil::win32::PresentFrame(hwnd_, pixels.data(), 4, 4, 4);  // painted before any pump
  for (int i = 0; i < 10 && IsWindow(hwnd_); ++i) {
    Drain();
    if (IsWindow(hwnd_)) lumaveil::win32::PresentFrame(hwnd_, pixels.data(), 4, 4, 4);
  }
  EXPECT_FALSE(IsWindow(hwnd_));
  ASSERT_NE(Find(WM_CHAR), nullptr);
  EXPECT_EQ(Find(WM_CHAR)->wp, WPARAM('x'));
  EXPECT_TRUE(std::filesystem::exists(shot));
  unsetenv("LUMAVEIL_SCRIPT");
  std::remove(path.c_str());
  std::remove(shot.c_str());
}

TEST_F(Win32Test, CaptureWritesEveryPresentedFrame) {
  std::string dir = testing::TempDir() + "win32-capture-" + std::to_string(getpid());
  setenv("LUMAVEIL_CAPTURE", dir.c_str(), 1);
  lumaveil::win32::ResetForTesting();
  HWND hwnd = MakeWindow(WS_POPUP, 0);
  MoveWindow(hwnd, 0, 0, 3, 2, TRUE);
  ShowWindow(hwnd, SW_SHOW);
  const uint32_t pixels[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0, 0xFFFFFFFFu, 0xFF808080u};
  ASSERT_TRUE(lumaveil::win32::PresentFrame(hwnd, pixels, 3, 2, 3));
  ASSERT_TRUE(lumaveil::win32::PresentFrame(hwnd, pixels, 3, 2, 3));
  EXPECT_TRUE(std::filesystem::exists(dir + "/frame-000001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/frame-000002.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/frame-000003.png"));
  unsetenv("LUMAVEIL_CAPTURE");
  std::filesystem::remove_all(dir);
}
