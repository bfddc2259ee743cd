/*
 * Turns each OpenSceneGraph primitive handed to it into triangles of vertex indices. drawArrays
 * and the three drawElements forms each supply a way to find a primitive's i-th vertex index.
 * EmitPrimitive walks the mode's vertex layout with it and hands every triangle to EmitTriangle,
 * which appends the triangle to the sink. begin and vertex gather indices into indices_, and end
 * replays them through the 32-bit drawElements. Only those three calls share mode_ and indices_.
 */
#include "exchange/obj/osg_polygons_visitor.h"

#include <osg/Notify>

#include "model/geometry/polygons_table.h"

CTavrinOsgPolygonsVisitor::CTavrinOsgPolygonsVisitor(Tavrin::CTavrinPolygonsTable* sink) : sink_(sink) {}

CTavrinOsgPolygonsVisitor::~CTavrinOsgPolygonsVisitor() = default;

// Empty: only indices are written, so the coordinates are never needed.
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec2*) {}
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec3*) {}
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec4*) {}
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec2d*) {}
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec3d*) {}
void CTavrinOsgPolygonsVisitor::setVertexArray(unsigned int, const osg::Vec4d*) {}

template <class Corner>
bool CTavrinOsgPolygonsVisitor::EmitPrimitive(GLenum mode, unsigned int count, Corner corner) {
  // A trailing group too short for a whole triangle or quad is dropped. With count 7 under
  // GL_TRIANGLES, k runs 0 and 3, giving 0-1-2 and 3-4-5, and vertex 6 is left out.
  switch (mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
      return true;
    case GL_TRIANGLES:
      for (unsigned int k = 0; k + 2 < count; k += 3) EmitTriangle(corner(k), corner(k + 1), corner(k + 2));
      return true;
    case GL_TRIANGLE_STRIP:
      for (unsigned int i = 2; i < count; ++i) {
        // Odd strip triangles swap their last two corners so all keep one winding: count 5 gives
        // 0-1-2, 1-3-2, 2-3-4.
        if (i % 2 == 0) {
          EmitTriangle(corner(i - 2), corner(i - 1), corner(i));
        } else {
          EmitTriangle(corner(i - 2), corner(i), corner(i - 1));
        }
      }
      return true;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
      // Fans and polygons both share corner 0: count 5 gives 0-1-2, 0-2-3, 0-3-4.
      for (unsigned int i = 2; i < count; ++i) EmitTriangle(corner(0), corner(i - 1), corner(i));
      return true;
    case GL_QUADS:
      // Each quad k..k+3 is cut along its diagonal from k to k+2.
      for (unsigned int k = 0; k + 3 < count; k += 4) {
        EmitTriangle(corner(k), corner(k + 1), corner(k + 2));
        EmitTriangle(corner(k), corner(k + 2), corner(k + 3));
      }
      return true;
    case GL_QUAD_STRIP:
      // The strip advances two vertices per quad: count 6 gives 0-1-2, 1-3-2, 2-3-4, 3-5-4.
      for (unsigned int k = 0; k + 3 < count; k += 2) {
        EmitTriangle(corner(k), corner(k + 1), corner(k + 2));
        EmitTriangle(corner(k + 1), corner(k + 3), corner(k + 2));
      }
      return true;
    default:
      // Unknown modes answer false so each caller decides whether to warn; only drawArrays does.
      return false;
  }
}

void CTavrinOsgPolygonsVisitor::drawArrays(GLenum mode, GLint first, GLsizei count) {
  // Vertex numbers wrap rather than overflow; a negative count draws nothing.
  const GLuint start = static_cast<GLuint>(first);
  const unsigned int vertexCount = count > 0 ? static_cast<unsigned int>(count) : 0u;
  // Vertex i of the run is index first+i, so drawArrays(GL_TRIANGLES, 10, 6) gives 10-11-12 and
  // 13-14-15.
  if (!EmitPrimitive(mode, vertexCount, [start](unsigned int i) { return start + i; })) {
    osg::notify(osg::WARN) << "CTavrinOsgNodeVisitor :: can't handle mode " << mode << std::endl;
  }
}

void CTavrinOsgPolygonsVisitor::drawElements(GLenum mode, GLsizei count, const GLubyte* indices) {
  // Count is checked before the cast to unsigned, so a negative GLsizei never becomes a huge loop
  // bound.
  if (!indices || count < 1) return;
  // Narrow indices are widened to GLuint so all three forms share one EmitPrimitive.
  EmitPrimitive(mode, static_cast<unsigned int>(count), [indices](unsigned int i) { return GLuint(indices[i]); });
}

void CTavrinOsgPolygonsVisitor::drawElements(GLenum mode, GLsizei count, const GLushort* indices) {
  if (!indices || count < 1) return;
  EmitPrimitive(mode, static_cast<unsigned int>(count), [indices](unsigned int i) { return GLuint(indices[i]); });
}

void CTavrinOsgPolygonsVisitor::drawElements(GLenum mode, GLsizei count, const GLuint* indices) {
  if (!indices || count < 1) return;
  EmitPrimitive(mode, static_cast<unsigned int>(count), [indices](unsigned int i) { return indices[i]; });
}

// A new primitive drops any indices left from one that never reached end.
void CTavrinOsgPolygonsVisitor::begin(GLenum mode) {
  mode_ = mode;
  indices_.clear();
}

void CTavrinOsgPolygonsVisitor::vertex(unsigned int index) { indices_.push_back(index); }

void CTavrinOsgPolygonsVisitor::end() {
  // An empty primitive is skipped. Otherwise the collected indices go through the GLuint
  // drawElements, so an unknown mode here gives nothing and no warning.
  if (!indices_.empty()) drawElements(mode_, static_cast<GLsizei>(indices_.size()), indices_.data());
}

void CTavrinOsgPolygonsVisitor::EmitTriangle(unsigned int a, unsigned int b, unsigned int c) {
  // Indices are cast to int for the table. Every triangle gets flag false and attributes 0, 0.
  if (sink_) sink_->AddTriangle(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), false, 0, 0);
}
