#pragma once
// How much more memory this process may take, and how much a conversion of an expanded model needs.

#include <cstdint>
#include <optional>
#include <string>

namespace Tavrin::SketchUpReader {

// Where the figures come from. Tests point the folders at their own and give the other two.
struct MemorySources {
  std::string procSelf = "/proc/self";        // "status" (VmSize, VmData, VmRSS) and "cgroup"
  std::string cgroupRoot = "/sys/fs/cgroup";  // cgroup v2 (memory.max); v1 under "memory/" (memory.limit_in_bytes)
  std::uint64_t physicalBytes = 0;            // 0: the machine's own
  std::optional<std::uint64_t> freeHeapBytes;  // none: what malloc holds free, as it says
};

// The least room that any limit leaves this process: the machine's physical memory less what the
// process holds resident; RLIMIT_AS less its address space and RLIMIT_DATA less its data segment, each
// but for what malloc holds free there (a heap grown in large steps holds most of a step); and
// the memory limit of its cgroup and of every cgroup above it (v2 or v1, whichever is mounted) less
// what it holds resident. A figure that cannot be read limits nothing.
std::uint64_t MemoryRoom(const MemorySources& sources = {});

// The counts of a model with every instance expanded. A count that would not fit stays at
// kSaturatedCount, and then the model is at least that large.
inline constexpr std::uint64_t kSaturatedCount = std::uint64_t{1} << 62;
struct ExpandedCounts {
  std::uint64_t faces = 0;
  std::uint64_t nodes = 0;      // groups and instances
  std::uint64_t points = 0;
  std::uint64_t triangles = 0;  // a polygon of n corners makes n - 2
  std::uint64_t objects = 0;    // the faces of one material in one group or instance make one 3D object
  std::uint64_t nameUnits = 0;  // UTF-16 units of the groups' and instances' names

  void Add(const ExpandedCounts& other);
  bool Saturated() const;
};

// The memory a whole conversion of the model takes beyond what the process held before its import:
// the import's scene, the OBJ file's writing and read-back, the FBX file's, at their peak. Measured
// per kind on models made mostly of each (docs/model-description.md gives the figures), with room to
// spare, so that a model is rather refused than runs out.
double ConversionPeakBytes(const ExpandedCounts& counts);

// Why a model of these counts cannot be converted with `room` bytes to take: its conversion would need
// more, or it holds more points or triangle corners than the OBJ and FBX files' 32-bit indices number.
// "" when it can.
std::string ExpansionProblem(const ExpandedCounts& counts, std::uint64_t room);

// "14.7 GB", "350 MB", "2.1 TB": a figure for a message.
std::string MemoryText(double bytes);

}  // namespace Tavrin::SketchUpReader
