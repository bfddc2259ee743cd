#pragma once
// CTavrinString: the one string type of the model, with the path helpers the readers and writers use.

#include <memory>
#include <string>
#include <string_view>

namespace Tavrin {

// A value type over UTF-16 text. The narrow text is UTF-8, made on request.
//
// Behavior and limitations:
// - Ordering and equality compare UTF-16 code units, case-sensitively.
// - Paths are built with '/'; both '/' and '\' are recognised as separators when a path is split.
// - Only LocateFile touches the file system.
class CTavrinString {
 public:
  CTavrinString() = default;
  CTavrinString(const char16_t* text);   // null gives an empty string
  CTavrinString(const wchar_t* text);    // UTF-32 here; null gives an empty string
  CTavrinString(const char* utf8);       // null gives an empty string; invalid UTF-8 becomes U+FFFD
  explicit CTavrinString(std::u16string text) : text_(std::move(text)) {}
  explicit CTavrinString(int value);     // decimal text

  CTavrinString(const CTavrinString& other) : text_(other.text_) {}
  CTavrinString(CTavrinString&& other) noexcept : text_(std::move(other.text_)) {}
  CTavrinString& operator=(const CTavrinString& other);
  CTavrinString& operator=(CTavrinString&& other) noexcept;
  ~CTavrinString() = default;

  // The text as zero-terminated UTF-8 (a lone surrogate becomes '?'). The pointer stays valid until
  // the next GetNarrowText on this string, its assignment or its destruction.
  const char* GetNarrowText() const;
  std::string ToUtf8() const;

  bool IsEmpty() const { return text_.empty(); }
  int Length() const { return static_cast<int>(text_.size()); }
  const std::u16string& Wide() const { return text_; }
  std::u16string& Wide() { return text_; }

  void MakeLower();             // ASCII letters only
  void Truncate(int n);         // keeps the first n characters; out-of-range n changes nothing
  void RemoveLeft(int n);       // drops the first n characters; out-of-range n changes nothing
  // Start of the last of the non-overlapping occurrences found scanning forward; -1 when `sub` is
  // empty or absent.
  int ReverseFind(CTavrinString sub) const;

  // Path helpers.
  // Drops what follows the last '.' of the last path component (keeping the '.'), or appends '.'
  // when that component has none, then appends `extension`.
  void ReplaceExtension(const char16_t* extension);
  void ReplaceExtension(const wchar_t* extension);
  // The text up to and including its last separator, every separator replaced by `separator`.
  CTavrinString GetDirectory(char16_t separator) const;
  void StripDirectory();                // keeps the text after the last separator
  CTavrinString GetExtension() const;  // after the last '.' of the last path component, or empty
  // Cuts the text to its parent folder (without a trailing '/') and answers the component cut off
  // with its leading '/'. Separators become '/' and trailing separators and dots go first.
  CTavrinString GetParentDirectory();
  // The path under which `name` opens for reading: `name` itself, else the file name under `base`
  // with ever longer tails of the name's own folder path. Empty when that path is used up; `name`
  // after 999 attempts. `base` is normalised in place (separators '/', one trailing '/' removed)
  // unless `name` opens as given. An empty `base` searches below the current folder.
  static CTavrinString LocateFile(CTavrinString& base, const CTavrinString& name);

  friend CTavrinString operator+(const CTavrinString& left, const CTavrinString& right);
  friend CTavrinString operator+(const CTavrinString& left, wchar_t c);
  friend CTavrinString operator+(const CTavrinString& left, char16_t c);
  friend bool operator==(const CTavrinString& a, const CTavrinString& b) { return a.text_ == b.text_; }
  friend auto operator<=>(const CTavrinString& a, const CTavrinString& b) { return a.text_ <=> b.text_; }

 private:
  std::u16string text_;
  mutable std::unique_ptr<char[]> narrow_;
};

}  // namespace Tavrin
