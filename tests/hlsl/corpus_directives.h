// The effect corpus on disk: its files and the expectations written in their comments
// (`// name: text` lines, documented in corpus_test.cpp). Shared by the compiler's corpus
// test and the on-device run of the same files.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumaveil::hlsl::test {

// The .fx files of corpus folder `sub` ("good", "bad"), sorted by name.
std::vector<std::string> CorpusFiles(const char* sub);
// The full path of corpus file `name` in `sub`.
std::string CorpusPath(const char* sub, const std::string& name);
std::string ReadFile(const std::string& path);

// The numbers of a directive's value ("0.5 1 2").
std::vector<float> Numbers(const std::string& s);
std::string Trim(std::string s);

// Directive lines in order: (name, the text after "// name:"); `// killed` has empty text.
std::vector<std::pair<std::string, std::string>> Directives(const std::string& src);

}  // namespace lumaveil::hlsl::test
