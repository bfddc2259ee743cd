#pragma once
// Model descriptions that are large once expanded, for the tests of how large a model may be.

#include <string>

namespace Tavrin::Testing {

// One definition, a strip of 2,000 triangles (2,002 points, 6,000 corners) in one red face, and
// `instances` instances of it side by side: 1.2 million triangles for 600 instances, 4.8 million
// faces, groups, instances, points and corners.
inline std::string InstancedStripModel(int instances) {
  std::string text = R"({"materials": [{"name": "Red", "color": [200, 30, 30]}], "definitions": [{"name": "Strip",)"
                     R"( "entities": {"faces": [{"front": "Red", "points": [)";
  for (int i = 0; i <= 1000; ++i) {
    text += i > 0 ? ",[" : "[";
    text += std::to_string(i) + ",0,0],[" + std::to_string(i) + ",1,0]";
  }
  text += R"(], "polygons": [)";
  for (int i = 0; i < 1000; ++i) {
    const int a = 2 * i + 1;
    text += i > 0 ? ",[" : "[";
    text += std::to_string(a) + "," + std::to_string(a + 2) + "," + std::to_string(a + 1) + "],[" +
            std::to_string(a + 1) + "," + std::to_string(a + 2) + "," + std::to_string(a + 3) + "]";
  }
  text += R"(]}]}}], "entities": {"instances": [)";
  for (int i = 0; i < instances; ++i) {
    text += i > 0 ? "," : "";
    text += R"({"definition": "Strip", "transform": {"translation": [0, )";
    text += std::to_string(2 * i);
    text += R"(, 0]}})";
  }
  return text + "]}}";
}

}  // namespace Tavrin::Testing
