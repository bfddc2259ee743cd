#pragma once
// CommandLine: an argument list in the form a program's main receives it, for calling entry points
// that take argc and argv.

#include <string>
#include <utility>
#include <vector>

namespace Tavrin::Testing {

// The texts are writable and live as long as the command line, as a program's argv does.
struct CommandLine {
  explicit CommandLine(std::vector<std::string> arguments) : texts(std::move(arguments)) {
    for (std::string& text : texts) pointers.push_back(text.data());
  }
  int argc() const { return static_cast<int>(pointers.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

}  // namespace Tavrin::Testing
