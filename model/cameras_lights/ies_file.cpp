#include "model/cameras_lights/ies_file.h"

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/file_probe.h"

namespace Tavrin {

namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// "TILT=INCLUDE", blanks allowed around '=' and at the end: the tilt data follow in this file.
bool DeclaresIncludedTilt(std::string_view line) {
  std::size_t pos = 4;  // past "TILT"
  while (pos < line.size() && IsSpaceOrTab(line[pos])) ++pos;
  if (pos == line.size() || line[pos] != '=') return false;
  ++pos;
  while (pos < line.size() && IsSpaceOrTab(line[pos])) ++pos;
  constexpr std::string_view kInclude = "INCLUDE";
  if (line.substr(pos, kInclude.size()) != kInclude) return false;
  for (pos += kInclude.size(); pos < line.size(); ++pos) {
    if (!IsSpaceOrTab(line[pos])) return false;
  }
  return true;
}

// Counts the numbers of one file and fills the summary from those that matter.
class CTavrinIESNumbers {
 public:
  explicit CTavrinIESNumbers(CTavrinIESSummary& summary) : summary_(summary) {
    numbers_.imbue(std::locale::classic());
  }

  void ReadLine(std::string_view line) {
    if (!line.empty() && line[0] == '[') return;  // a keyword line
    if (line.starts_with("TILT")) {
      if (DeclaresIncludedTilt(line)) tilt_ = TiltBlock::kLampGeometry;
      return;
    }
    numbers_.clear();
    numbers_.str(std::string(line));
    double value = 0.0;
    while (numbers_ >> value) Add(value);
  }

 private:
  enum class TiltBlock { kNone, kLampGeometry, kAngleCount, kAnglesAndFactors };

  void Add(double value) {
    switch (tilt_) {
      case TiltBlock::kNone:
        Count(value);
        return;
      case TiltBlock::kLampGeometry:
        tilt_ = TiltBlock::kAngleCount;
        return;
      case TiltBlock::kAngleCount:
        tiltNumbersLeft_ = value > 0.0 ? 2.0 * value : 0.0;
        tilt_ = tiltNumbersLeft_ > 0.0 ? TiltBlock::kAnglesAndFactors : TiltBlock::kNone;
        return;
      case TiltBlock::kAnglesAndFactors:
        tiltNumbersLeft_ -= 1.0;
        if (tiltNumbersLeft_ <= 0.0) tilt_ = TiltBlock::kNone;
        return;
    }
  }

  // The photometric numbers: lamps, lumens, multiplier, V, H, type, units, three dimensions, ballast
  // factor, a reserved value and watts, then the V vertical and the H horizontal angles.
  void Count(double value) {
    count_ += 1.0;
    if (count_ == 2.0) {
      if (value > 0.0) summary_.lumens = value;
    } else if (count_ == 4.0) {
      verticalCount_ = value;
    } else if (count_ == 5.0) {
      horizontalCount_ = value;
    } else if (count_ == 14.0) {
      summary_.firstVerticalAngle = value;
    } else if (count_ == 13.0 + verticalCount_) {
      summary_.lastVerticalAngle = value;
    } else if (count_ == 14.0 + verticalCount_) {
      summary_.firstHorizontalAngle = value;
    } else if (count_ == 13.0 + verticalCount_ + horizontalCount_) {
      summary_.lastHorizontalAngle = value;
    }
  }

  CTavrinIESSummary& summary_;
  std::istringstream numbers_;
  double count_ = 0.0;  // numbers counted so far; a double, as the comparisons with V and H are
  double verticalCount_ = 0.0;
  double horizontalCount_ = 0.0;
  TiltBlock tilt_ = TiltBlock::kNone;
  double tiltNumbersLeft_ = 0.0;
};

}  // namespace

void ParseIESText(CTavrinIESSummary& summary, std::istream& text) {
  CTavrinIESNumbers numbers(summary);
  std::string physicalLine;
  // getline splits at '\n'; a '\r' inside ends a line too (the empty piece after "\r\n" gives nothing).
  while (std::getline(text, physicalLine)) {
    std::string_view rest = physicalLine;
    for (std::size_t end = rest.find('\r'); end != std::string_view::npos; end = rest.find('\r')) {
      numbers.ReadLine(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    numbers.ReadLine(rest);
  }
}

bool ParseIESFile(CTavrinIESSummary& summary, CTavrinString fileName) {
  for (char16_t& c : fileName.Wide()) {
    if (c == u'\\') c = u'/';
  }
  const std::string path = fileName.ToUtf8();
  if (!Platform::CanOpenRegularFileForReading(path)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  ParseIESText(summary, file);
  return true;
}

}  // namespace Tavrin
