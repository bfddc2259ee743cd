#pragma once
// CTavrinOsgPolygonsVisitor: turns OpenSceneGraph primitive sets back into the model's triangles.

#include <vector>

#include <osg/PrimitiveSet>

#include "model/core/forward.h"

namespace Tavrin {
}

// Applied to primitive sets (`accept`), it writes every triangle they describe into the sink, each
// as a triangle of vertex indices with flag false and attributes 0, 0.
//
// Behavior and limitations:
// - Indices only: the vertex arrays handed to it are ignored.
// - Triangles, strips, fans, quads, quad strips and polygons (as fans) give triangles; points and
//   lines give none, nor does a primitive too short for one triangle (or one quadrilateral).
// - An unknown mode gives nothing; drawArrays also writes a warning to osg::notify at WARN level.
// - Without a sink every triangle is dropped.
// - begin, vertex and end collect a primitive corner by corner and draw it at end, as the 32-bit
//   drawElements form. OpenSceneGraph itself no longer calls them.
class CTavrinOsgPolygonsVisitor : public osg::PrimitiveIndexFunctor {
 public:
  // `sink` is borrowed; null discards the triangles.
  explicit CTavrinOsgPolygonsVisitor(Tavrin::CTavrinPolygonsTable* sink);
  ~CTavrinOsgPolygonsVisitor() override;

  void setVertexArray(unsigned int count, const osg::Vec2* vertices) override;
  void setVertexArray(unsigned int count, const osg::Vec3* vertices) override;
  void setVertexArray(unsigned int count, const osg::Vec4* vertices) override;
  void setVertexArray(unsigned int count, const osg::Vec2d* vertices) override;
  void setVertexArray(unsigned int count, const osg::Vec3d* vertices) override;
  void setVertexArray(unsigned int count, const osg::Vec4d* vertices) override;

  void drawArrays(GLenum mode, GLint first, GLsizei count) override;
  // A null index array or a count below 1 draws nothing.
  void drawElements(GLenum mode, GLsizei count, const GLubyte* indices) override;
  void drawElements(GLenum mode, GLsizei count, const GLushort* indices) override;
  void drawElements(GLenum mode, GLsizei count, const GLuint* indices) override;

  void begin(GLenum mode);
  void vertex(unsigned int index);
  void end();

 protected:
  // Every triangle goes through here; this one appends it to the sink.
  virtual void EmitTriangle(unsigned int a, unsigned int b, unsigned int c);

 private:
  // Emits the triangles of one primitive whose i-th vertex is corner(i); answers false for a mode
  // it does not know.
  template <class Corner>
  bool EmitPrimitive(GLenum mode, unsigned int count, Corner corner);

  GLenum mode_ = GL_POINTS;
  std::vector<GLuint> indices_;
  Tavrin::CTavrinPolygonsTable* sink_;
};
