// Feeds arbitrary bytes to the SketchUp reader component's model-description parser: each input is
// the text of one .skp file. The parser answers a model or a refusal with its reason, never both
// and never neither; image paths are taken below a folder that does not exist, so that no input
// reads a file.
//
// The component reads JSON with a parser of its own; nlohmann's parser is the reference for it here:
// a text it accepts, nlohmann's accepts with the same values, and a text it calls a syntax error,
// nlohmann's refuses too.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "components/sketchup_reader/description.h"
#include "components/sketchup_reader/json_tree.h"

namespace {

using Tavrin::SketchUpReader::JsonValue;
using Json = nlohmann::json;

bool SameNumber(double mine, const Json& reference) {
  if (!reference.is_number()) return false;
  const double expected = reference.is_number_integer()
                              ? (reference.is_number_unsigned() ? static_cast<double>(reference.get<std::uint64_t>())
                                                                : static_cast<double>(reference.get<std::int64_t>()))
                              : reference.get<double>();
  return std::memcmp(&mine, &expected, sizeof mine) == 0;
}

bool Same(const JsonValue& mine, const Json& reference) {
  switch (reference.type()) {
    case Json::value_t::null: return mine.kind == JsonValue::Kind::kNull;
    case Json::value_t::boolean: return mine.kind == JsonValue::Kind::kBool && mine.boolean == reference.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return mine.kind == JsonValue::Kind::kNumber && SameNumber(mine.NumberValue(), reference);
    case Json::value_t::string:
      return mine.kind == JsonValue::Kind::kString && mine.Text() == reference.get_ref<const std::string&>();
    case Json::value_t::array: {
      if (!mine.IsArray() || mine.Size() != reference.size()) return false;
      for (std::size_t i = 0; i < reference.size(); ++i) {
        const Json& item = reference[i];
        if (mine.flat == JsonValue::Flat::kNumbers) {
          if (!SameNumber(mine.Numbers()[i], item)) return false;
        } else if (mine.flat == JsonValue::Flat::kRows) {
          if (!item.is_array() || item.size() != mine.RowSize(i)) return false;
          for (std::size_t k = 0; k < item.size(); ++k) {
            if (!SameNumber(mine.Row(i)[k], item[k])) return false;
          }
        } else if (!Same(mine.Items()[i], item)) {
          return false;
        }
      }
      return true;
    }
    case Json::value_t::object: {
      if (!mine.IsObject() || mine.Members().size() != reference.size()) return false;
      for (const auto& [key, value] : reference.items()) {
        const JsonValue* member = mine.Find(key);
        if (member == nullptr || !Same(*member, value)) return false;
      }
      return true;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
  }
  return false;
}

// Whether `error` opens as the parser's position does: "line <digits>, column <digits>: ".
bool IsSyntaxErrorText(std::string_view error) {
  const auto skipDigits = [&error] {
    const std::size_t count = error.find_first_not_of("0123456789");
    const std::size_t taken = count == std::string_view::npos ? error.size() : count;
    error.remove_prefix(taken);
    return taken != 0;
  };
  const auto skip = [&error](std::string_view word) {
    if (error.substr(0, word.size()) != word) return false;
    error.remove_prefix(word.size());
    return true;
  };
  return skip("line ") && skipDigits() && skip(", column ") && skipDigits() && skip(": ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tavrin::SketchUpReader;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A fixed room keeps every input's answer the same, whatever the machine has.
  constexpr std::uint64_t kMemoryRoom = std::uint64_t{1} << 30;
  const Description description = ReadDescription(text, "/nonexistent-skp-fuzz/", kMemoryRoom);
  if ((description.model != nullptr) == !description.error.empty()) __builtin_trap();

  const JsonParseResult parsed = ParseJson(text);
  const Json reference = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.ok && (reference.is_discarded() || !Same(parsed.root, reference))) __builtin_trap();
  // A syntax error is worded by nlohmann's parser ("line 3, column 7: ...") when it agrees, else the
  // fallback. Other refusals start with the path of a member, whose key may itself read "line ...".
  const bool syntaxError = IsSyntaxErrorText(parsed.error) || parsed.error == "the text is not valid JSON";
  if (!parsed.ok && syntaxError && !reference.is_discarded()) __builtin_trap();
  return 0;
}
