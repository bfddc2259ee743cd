#pragma once
// The FBX writer's interface in one include: the manager and the scene objects it creates, the
// axis systems, the export options and the exporter.

#include "platform/fbx/axis_system.h"
#include "platform/fbx/camera.h"
#include "platform/fbx/exporter.h"
#include "platform/fbx/io_settings.h"
#include "platform/fbx/layer.h"
#include "platform/fbx/light.h"
#include "platform/fbx/manager.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/node_attribute.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/scene.h"
#include "platform/fbx/texture.h"
#include "platform/fbx/writer_formats.h"
#include "platform/fbx/xmatrix.h"
