#include "corpus_directives.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumaveil::hlsl::test {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles(const char* sub) {
  std::vector<std::string> out;
  fs::path dir = fs::path(LUMAVEIL_HLSL_CORPUS) / sub;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".fx") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string CorpusPath(const char* sub, const std::string& name) {
  return (fs::path(LUMAVEIL_HLSL_CORPUS) / sub / name).string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<float> Numbers(const std::string& s) {
  std::vector<float> v;
  std::istringstream in(s);
  float f;
  while (in >> f) v.push_back(f);
  return v;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

std::vector<std::pair<std::string, std::string>> Directives(const std::string& src) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(src);
  std::string line;
  while (std::getline(in, line)) {
    size_t c = line.find("// ");
    if (c == std::string::npos) continue;
    std::string rest = line.substr(c + 3);
    size_t colon = rest.find(':');
    std::string name = Trim(rest.substr(0, colon));
    static const char* const kNames[] = {"run", "set", "in", "out", "define", "flags", "expect", "slots", "count"};
    bool known = false;
    for (const char* n : kNames) known |= name == n;
    if (Trim(rest) == "killed") {
      out.push_back({"killed", ""});
      continue;
    }
    if (!known || colon == std::string::npos) continue;
    out.push_back({name, Trim(rest.substr(colon + 1))});
  }
  return out;
}

}  // namespace lumaveil::hlsl::test
