#pragma once
// Forward declarations of the model's classes, for headers that only name them. Include the class's
// own header where its definition is needed.

namespace Tavrin {

// core/
class CTavrinArchiveBase;
class CTavrinDataMembersManager;
class CTavrinDocument;
class CTavrinDocumentRegistry;
class CTavrinEntity;
class CTavrinID;
class CTavrinReferenced;
class CTavrinString;
class CTavrinUuid;
struct CTavrinColor;

// geometry/
class CTavrin3DVectorsTable;
class CTavrin3DVertex;
class CTavrinBoundingBox;
class CTavrinGeometry;
class CTavrinMatrix;
class CTavrinPolygonsTable;
class CTavrinTextureCoordinatesTable;
class CTavrinVerticiesNormalsTable;
class CTavrinVerticiesTable;
struct CTavrinPolygon;
struct CTavrinTextureCoordinate;

// scene/
class CTavrin3DObject;
class CTavrinBSpline;
class CTavrinChar3D;
class CTavrinDocumentInstance;
class CTavrinNodeVisitor;
class CTavrinSceneNode;
class CTavrinString3D;
class CTavrinString3DInfo;
class CTavrinTransform;
class CTavrinTransformNode;
struct CTavrinFont;

// materials/
class CTavrinBasicGeneralMaterial;
class CTavrinDecal;
class CTavrinImage;
class CTavrinMaterial;
class CTavrinMaterialGroup;
class CTavrinTexture;

// cameras_lights/
class CTavrinBasicCamera;
class CTavrinBasicLight;
class CTavrinCamera;
class CTavrinLight;
class CTavrinLightSource;
class CTavrinViewMatrix;
struct CTavrinNormal;
struct CTavrinProjectionMatrix;

}  // namespace Tavrin
