// plugprefs <MEL file> <plug-in name>: appends to the MEL file the command that makes Maya load the
// named Python plug-in automatically:
//   evalDeferred("autoLoadPlugin(\"\", \"NAME.py\", \"NAME\")");
// on a line of its own, with no line break after it.
//
// Exit codes: 0 when the command was appended; -1 (255) when an argument is missing, nothing is
// opened then; 1 when the path names something other than a regular file (a folder, a FIFO, a device)
// or the file cannot be opened or written, with one line on stderr. A path that names nothing yet
// makes a new file. A write that fails part way is cut off again: the file keeps its former length.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The contents of a MEL string literal that reads back as `text`.
std::string EscapeForMelString(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return -1;
  const char* melPath = argv[1];
  // The name stands in a string literal of the autoLoadPlugin call, and that whole call stands in the
  // string literal that evalDeferred runs: two levels, so it is escaped twice.
  const std::string name = EscapeForMelString(EscapeForMelString(argv[2]));

  // Only a regular file (through links too) or a new one is opened: opening a FIFO for writing waits
  // for a reader, and a device is no preferences file.
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::status(melPath, error).type();
  if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
    if (type == std::filesystem::file_type::none) {
      std::cerr << "plugprefs: cannot open " << melPath << " for appending: " << error.message() << "\n";
    } else {
      std::cerr << "plugprefs: cannot append to " << melPath << ": not a regular file\n";
    }
    return 1;
  }

  // A failed append (a full disk, say) is taken back, so that no half command is left in the file.
  std::error_code sizeError;
  const std::uintmax_t lengthBefore =
      type == std::filesystem::file_type::regular ? std::filesystem::file_size(melPath, sizeError) : 0;
  if (sizeError) {
    std::cerr << "plugprefs: cannot open " << melPath << " for appending: " << sizeError.message() << "\n";
    return 1;
  }

  std::ofstream mel(melPath, std::ios::out | std::ios::app);
  if (!mel) {
    std::cerr << "plugprefs: cannot open " << melPath << " for appending\n";
    return 1;
  }
  mel << std::endl;
  mel << "evalDeferred(\"autoLoadPlugin(\\\"\\\", \\\"" << name << ".py\\\", \\\"" << name << "\\\")\");";
  mel.close();
  if (!mel) {
    std::error_code ignored;  // the write failure is what gets reported
    std::filesystem::resize_file(melPath, lengthBefore, ignored);
    std::cerr << "plugprefs: cannot write to " << melPath << "\n";
    return 1;
  }
  return 0;
}
