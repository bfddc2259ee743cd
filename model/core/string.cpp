/*
 * Implements a UTF-16 string with conversions from wide text, UTF-8 and int, plus path helpers
 * that treat '/' and '\' alike as separators. Some helpers split a path into folder, file name and
 * extension. GetParentDirectory peels the last component off the string itself. LocateFile uses it
 * to look for a file under a base folder, trying ever longer tails of the name's folder.
 */
#include "model/core/string.h"

#include <charconv>
#include <cstring>

#include "platform/file_probe.h"
#include "platform/utf.h"

namespace Tavrin {

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Index of the last separator, or npos.
size_t LastSeparator(const std::u16string& text) {
  // Counting down with i-- > 0 visits every index of an unsigned size and skips an empty string.
  for (size_t i = text.size(); i-- > 0;) {
    if (IsSeparator(text[i])) return i;
  }
  return std::u16string::npos;
}

// Index of the last '.' inside the last path component, or npos.
size_t LastDotOfFileName(const std::u16string& text) {
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == u'.') return i;
    // Stopping at a separator keeps a dot in a folder name, as in "a.b/c", from reading as an
    // extension.
    if (IsSeparator(text[i])) break;
  }
  return std::u16string::npos;
}

void NormaliseSeparators(std::u16string& text) {
  for (char16_t& c : text) {
    if (c == u'\\') c = u'/';
  }
}

}  // namespace

CTavrinString::CTavrinString(const char16_t* text) {
  if (text != nullptr) text_ = text;
}

CTavrinString::CTavrinString(const wchar_t* text) {
  if (text != nullptr) text_ = Platform::WideToUtf16(text);
}

CTavrinString::CTavrinString(const char* utf8) {
  if (utf8 != nullptr) text_ = Platform::Utf8ToUtf16(utf8);
}

CTavrinString::CTavrinString(int value) {
  // Sixteen chars hold the longest 32-bit int text, "-2147483648". The ASCII digits widen to
  // char16_t in assign.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text_.assign(buffer, result.ptr);
}

CTavrinString& CTavrinString::operator=(const CTavrinString& other) {
  if (this != &other) text_ = other.text_;
  return *this;
}

CTavrinString& CTavrinString::operator=(CTavrinString&& other) noexcept {
  if (this != &other) text_ = std::move(other.text_);
  return *this;
}

const char* CTavrinString::GetNarrowText() const {
  const std::string utf8 = Platform::Utf16ToUtf8(text_);
  auto buffer = std::make_unique<char[]>(utf8.size() + 1);
  std::memcpy(buffer.get(), utf8.c_str(), utf8.size() + 1);
  // The returned pointer lives until the next call or the string's destruction, since each call
  // replaces narrow_.
  narrow_ = std::move(buffer);
  return narrow_.get();
}

std::string CTavrinString::ToUtf8() const { return Platform::Utf16ToUtf8(text_); }

void CTavrinString::MakeLower() {
  for (char16_t& c : text_) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
}

void CTavrinString::Truncate(int n) {
  if (text_.empty() || n < 0 || n >= Length()) return;
  text_.resize(static_cast<size_t>(n));
}

void CTavrinString::RemoveLeft(int n) {
  if (text_.empty() || n < 0 || n > Length()) return;
  text_.erase(0, static_cast<size_t>(n));
}

int CTavrinString::ReverseFind(CTavrinString sub) const {
  // The scan runs forward, resumes after each match and keeps the last start: "a/b/c" with "/"
  // finds 1, then 3, and returns 3.
  if (sub.text_.empty()) return -1;
  int last = -1;
  size_t from = 0;
  while (true) {
    const size_t at = text_.find(sub.text_, from);
    if (at == std::u16string::npos) break;
    last = static_cast<int>(at);
    from = at + sub.text_.size();
  }
  return last;
}

// With u"mtl", "scene.obj" and "scene" both become "scene.mtl"; a null extension leaves a trailing
// dot.
void CTavrinString::ReplaceExtension(const char16_t* extension) {
  const size_t dot = LastDotOfFileName(text_);
  if (dot != std::u16string::npos) {
    text_.resize(dot + 1);
  } else {
    text_.push_back(u'.');
  }
  if (extension != nullptr) text_ += extension;
}

void CTavrinString::ReplaceExtension(const wchar_t* extension) {
  const std::u16string converted = extension ? Platform::WideToUtf16(extension) : std::u16string();
  ReplaceExtension(converted.c_str());
}

CTavrinString CTavrinString::GetDirectory(char16_t separator) const {
  std::u16string copy = text_;
  for (char16_t& c : copy) {
    if (IsSeparator(c)) c = separator;
  }
  // The trailing separator is kept: "a\b/c.txt" with '/' gives "a/b/".
  const size_t last = copy.rfind(separator);
  if (last == std::u16string::npos) return CTavrinString();
  copy.resize(last + 1);
  return CTavrinString(std::move(copy));
}

void CTavrinString::StripDirectory() {
  const size_t last = LastSeparator(text_);
  if (last != std::u16string::npos) text_.erase(0, last + 1);
}

CTavrinString CTavrinString::GetExtension() const {
  const size_t dot = LastDotOfFileName(text_);
  if (dot == std::u16string::npos) return CTavrinString();
  return CTavrinString(text_.substr(dot + 1));
}

CTavrinString CTavrinString::GetParentDirectory() {
  NormaliseSeparators(text_);
  while (!text_.empty() && (text_.back() == u'/' || text_.back() == u'.')) text_.pop_back();
  if (text_.empty() || text_.back() == u':') return CTavrinString();
  const size_t last = text_.rfind(u'/');
  if (last == std::u16string::npos) {
    CTavrinString whole(std::move(text_));
    text_.clear();
    return whole;
  }
  // The last component is returned with its leading '/' and cut off the text. "models/cars/" gives
  // "/cars" and leaves "models"; the next call gives "models" and leaves the text empty.
  CTavrinString component(text_.substr(last));
  text_.resize(last);
  return component;
}

CTavrinString CTavrinString::LocateFile(CTavrinString& base, const CTavrinString& name) {
  if (Platform::CanOpenRegularFileForReading(name.ToUtf8())) return name;

  // An empty base means the current folder; "/" (normalised to empty below) is the root.
  const bool relativeToCurrentFolder = base.IsEmpty();
  CTavrinString file = name;
  NormaliseSeparators(file.text_);
  // base is a reference, so the caller sees its separators normalised and its trailing slash
  // removed.
  NormaliseSeparators(base.text_);
  if (!base.text_.empty() && base.text_.back() == u'/') base.text_.pop_back();

  CTavrinString dir = file.GetDirectory(u'/');
  file.StripDirectory();

  CTavrinString tail;
  CTavrinString accumulated;
  // Take base "C:/data" and name "models/cars/car.obj". The attempts look for car.obj directly
  // under base, then "C:/data/cars/car.obj", then "C:/data/models/cars/car.obj". After that the
  // folder has no component left, and the search returns an empty string.
  for (int attempt = 0; attempt < 999; ++attempt) {
    if (tail.text_.empty() || tail.text_.front() != u'/') tail.text_.insert(tail.text_.begin(), u'/');
    std::u16string candidate = base.text_ + tail.text_ + u'/' + file.text_;
    if (relativeToCurrentFolder) {
      const size_t first = candidate.find_first_not_of(u'/');
      // With an empty base, the candidates become relative to the current folder instead of
      // starting at the root.
      candidate.erase(0, first == std::u16string::npos ? candidate.size() : first);
    }
    CTavrinString path(std::move(candidate));
    if (Platform::CanOpenRegularFileForReading(path.ToUtf8())) return path;

    tail = dir.GetParentDirectory();
    if (tail.IsEmpty()) return CTavrinString();
    // Each peeled component goes in front of those taken before, so the tail grows from the
    // innermost folder outward.
    tail = tail + accumulated;
    accumulated = tail;
  }
  return name;
}

CTavrinString operator+(const CTavrinString& left, const CTavrinString& right) {
  std::u16string text;
  text.reserve(left.text_.size() + right.text_.size());
  text += left.text_;
  text += right.text_;
  return CTavrinString(std::move(text));
}

CTavrinString operator+(const CTavrinString& left, wchar_t c) {
  std::u16string text = left.text_;
  Platform::AppendCodePoint(text, static_cast<char32_t>(c));
  return CTavrinString(std::move(text));
}

CTavrinString operator+(const CTavrinString& left, char16_t c) {
  std::u16string text = left.text_;
  text.push_back(c);
  return CTavrinString(std::move(text));
}

}  // namespace Tavrin
