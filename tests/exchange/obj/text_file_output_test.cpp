// The OBJ and MTL text output: text appended or written into room reaches the file in order, however
// the pieces fall on the buffer's boundaries.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "exchange/obj/text_file_output.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A piece of `length` characters that differs from its neighbours, so that a lost, doubled or
// reordered piece shows.
std::string Piece(std::size_t length, int number) {
  std::string text(length, static_cast<char>('a' + number % 26));
  if (length != 0) text.back() = '\n';
  return text;
}

TEST(TextFileOutput, PiecesReachTheFileInOrderAcrossBufferBoundaries) {
  Testing::TemporaryFolder folder("text-file-output");
  const std::filesystem::path path = folder.Path() / "out.txt";
  ObjFormat::TextFileOutput output;
  ASSERT_TRUE(output.Open(path.string()));
  std::string expected;
  int number = 0;
  const auto append = [&](std::size_t length) {
    const std::string text = Piece(length, number++);
    output.Append(text);
    expected += text;
  };
  const auto writeIntoRoom = [&](std::size_t room, std::size_t length) {
    const std::string text = Piece(length, number++);
    char* at = output.Room(room);
    std::memcpy(at, text.data(), text.size());
    output.EndAt(at + text.size());
    expected += text;
  };
  // Lines written into room until well past several buffers, with appended lines between them.
  for (int k = 0; k < 100000; ++k) {
    writeIntoRoom(ObjFormat::TextFileOutput::kMostRoom, static_cast<std::size_t>(k % 97));
    append(static_cast<std::size_t>(k % 41));
    output.Append('\n');
    expected += '\n';
  }
  // Single pieces longer than the free room, than half a buffer and than several buffers.
  append(700000);
  append(900000);
  append(3500000);
  writeIntoRoom(ObjFormat::TextFileOutput::kMostRoom, ObjFormat::TextFileOutput::kMostRoom);
  append(0);
  ASSERT_TRUE(output.Commit()) << output.Error();
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(TextFileOutput, DiscardedTextLeavesTheTargetAsItWas) {
  Testing::TemporaryFolder folder("text-file-output");
  const std::filesystem::path path = folder.Path() / "out.txt";
  std::ofstream(path) << "before\n";
  ObjFormat::TextFileOutput output;
  ASSERT_TRUE(output.Open(path.string()));
  output.Append(Piece(3000000, 1));
  output.Discard();
  EXPECT_EQ(ReadFile(path), "before\n");
}

}  // namespace
}  // namespace Tavrin
