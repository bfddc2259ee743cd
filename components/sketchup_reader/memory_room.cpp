#include "components/sketchup_reader/memory_room.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string_view>

namespace Tavrin::SketchUpReader {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// What the kernel says of this process's memory, in bytes.
struct ProcessMemory {
  std::uint64_t addressSpace = 0;  // VmSize
  std::uint64_t data = 0;          // VmData
  std::uint64_t resident = 0;      // VmRSS
};

bool ParseNumber(std::string_view text, std::uint64_t* value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

ProcessMemory ReadProcessMemory(const std::string& statusPath) {
  ProcessMemory memory;
  std::ifstream status(statusPath);
  std::string line;
  while (std::getline(status, line)) {
    const std::string_view text(line);
    std::uint64_t* field = text.starts_with("VmSize:") ? &memory.addressSpace
                           : text.starts_with("VmData:") ? &memory.data
                           : text.starts_with("VmRSS:")  ? &memory.resident
                                                         : nullptr;
    if (field == nullptr) continue;
    std::string_view value = text.substr(text.find(':') + 1);
    if (value.ends_with("kB")) value.remove_suffix(2);
    std::uint64_t kilobytes = 0;
    if (ParseNumber(value, &kilobytes) && kilobytes <= kUnlimited / 1024) *field = kilobytes * 1024;
  }
  return memory;
}

// The limit in the small file at `path`: a number of bytes, or "max" (none). kUnlimited when the file
// is missing or says something else.
std::uint64_t ReadLimitFile(const std::string& path) {
  std::ifstream file(path);
  std::string text;
  if (!std::getline(file, text)) return kUnlimited;
  std::uint64_t bytes = 0;
  return ParseNumber(text, &bytes) ? bytes : kUnlimited;
}

// The least of the limits in `file` of the cgroup at `path` below `root` and of every cgroup above it.
std::uint64_t LeastLimitUpwards(const std::string& root, std::string path, const char* file) {
  std::uint64_t least = kUnlimited;
  for (;;) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    least = std::min(least, ReadLimitFile(root + path + "/" + file));
    if (path.empty()) return least;
    path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  }
}

// The memory limit of the process's cgroups: the v2 line "0::<path>", and the v1 line whose controllers
// include "memory".
std::uint64_t CgroupLimit(const MemorySources& sources) {
  std::ifstream cgroups(sources.procSelf + "/cgroup");
  std::uint64_t least = kUnlimited;
  std::string line;
  while (std::getline(cgroups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (line.starts_with("0::")) {
      least = std::min(least, LeastLimitUpwards(sources.cgroupRoot, path, "memory.max"));
      continue;
    }
    for (std::size_t from = 0; from <= controllers.size();) {
      const std::size_t comma = std::min(controllers.find(',', from), controllers.size());
      if (controllers.substr(from, comma - from) == "memory") {
        least = std::min(least, LeastLimitUpwards(sources.cgroupRoot + "/memory", path, "memory.limit_in_bytes"));
      }
      from = comma + 1;
    }
  }
  return least;
}

std::uint64_t RlimitRoom(int resource, std::uint64_t used) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  const auto bytes = static_cast<std::uint64_t>(limit.rlim_cur);
  return bytes > used ? bytes - used : 0;
}

std::uint64_t Less(std::uint64_t limit, std::uint64_t used) {
  if (limit == kUnlimited) return kUnlimited;
  return limit > used ? limit - used : 0;
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kSaturatedCount); }

}  // namespace

std::uint64_t MemoryRoom(const MemorySources& sources) {
  ProcessMemory used = ReadProcessMemory(sources.procSelf + "/status");
  // Memory that malloc holds free lies in the address space and the data segment already, and is
  // used again before either grows.
  const std::uint64_t freeHeap = sources.freeHeapBytes ? *sources.freeHeapBytes : ::mallinfo2().fordblks;
  used.addressSpace -= std::min(used.addressSpace, freeHeap);
  used.data -= std::min(used.data, freeHeap);
  std::uint64_t physical = sources.physicalBytes;
  if (physical == 0) {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    physical = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                         : kUnlimited;
  }
  std::uint64_t room = Less(physical, used.resident);
  room = std::min(room, RlimitRoom(RLIMIT_AS, used.addressSpace));
  room = std::min(room, RlimitRoom(RLIMIT_DATA, used.data));
  room = std::min(room, Less(CgroupLimit(sources), used.resident));
  return room;
}

void ExpandedCounts::Add(const ExpandedCounts& other) {
  faces = SaturatingAdd(faces, other.faces);
  nodes = SaturatingAdd(nodes, other.nodes);
  points = SaturatingAdd(points, other.points);
  triangles = SaturatingAdd(triangles, other.triangles);
  objects = SaturatingAdd(objects, other.objects);
  nameUnits = SaturatingAdd(nameUnits, other.nameUnits);
}

bool ExpandedCounts::Saturated() const {
  return std::max({faces, nodes, points, triangles, objects, nameUnits}) >= kSaturatedCount;
}

double ConversionPeakBytes(const ExpandedCounts& counts) {
  // Bytes at the conversion's peak per element of each kind: what models made mostly of that kind
  // take (a triangle 102, a point 173, a face 76, a group or instance 1,048, a 3D object 4,242, a
  // character of a name 3.5), times 1.6. Where the kernel puts more of the memory on huge pages, a
  // conversion takes up to half as much again.
  constexpr double kPerTriangle = 163;
  constexpr double kPerPoint = 277;
  constexpr double kPerFace = 122;
  constexpr double kPerNode = 1677;
  constexpr double kPerObject = 6787;
  constexpr double kPerNameUnit = 5.6;
  constexpr double kFixed = 64.0 * 1024 * 1024;
  const auto times = [](std::uint64_t count, double bytes) { return static_cast<double>(count) * bytes; };
  return kFixed + times(counts.triangles, kPerTriangle) + times(counts.points, kPerPoint) +
         times(counts.faces, kPerFace) + times(counts.nodes, kPerNode) + times(counts.objects, kPerObject) +
         times(counts.nameUnits, kPerNameUnit);
}

std::string ExpansionProblem(const ExpandedCounts& counts, std::uint64_t room) {
  const double needed = ConversionPeakBytes(counts);
  if (needed > static_cast<double>(room)) {
    return "with every instance expanded the model needs " + std::string(counts.Saturated() ? "more than " : "about ") +
           MemoryText(needed) + "; the converter may use " + MemoryText(static_cast<double>(room)) + " here";
  }
  // The polygons are triangles by the time the FBX file is written.
  constexpr auto kMaxIndexed = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (counts.points > kMaxIndexed || counts.triangles > kMaxIndexed / 3) {
    return "with every instance expanded the model holds more than " + std::to_string(kMaxIndexed) +
           " points or triangle corners, more than the 32-bit indices of its OBJ and FBX files number";
  }
  return {};
}

std::string MemoryText(double bytes) {
  // Written without the C library's number formatting, whose decimal separator follows the locale.
  const auto tenths = [](double value) {
    return std::to_string(static_cast<std::uint64_t>(value / 10)) + "." +
           std::to_string(static_cast<std::uint64_t>(value) % 10);
  };
  if (bytes >= 1e12) return tenths(std::round(bytes / 1e11)) + " TB";
  if (bytes >= 1e9) return tenths(std::round(bytes / 1e8)) + " GB";
  return std::to_string(static_cast<std::uint64_t>(std::round(bytes / 1e6))) + " MB";
}

}  // namespace Tavrin::SketchUpReader
