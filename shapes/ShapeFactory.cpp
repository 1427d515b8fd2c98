#include "shapes/ShapeFactory.h"

#include "shapes/ZrPolygon.h"
#include "shapes/ZrText.h"
#include "shapes/zrvEllipse.h"
#include "shapes/zrvLine.h"
#include "shapes/zrvPolygon.h"
#include "shapes/zrvScribble.h"

namespace ShapeFactory {

zrvScene::ShapePtr CreateShape(QStringView name)
{
    // A regular polygon comes back as a zrvLine around its kind-3 path.
    if (name == u"Polygon" || name == u"RectAngle" || name == u"Picture") return std::make_shared<zrvLine>();
    if (name == u"FreePolygon" || name == u"Polyline" || name == u"PolyDraw" || name == u"Curve")
        return std::make_shared<zrvPolygon>();
    if (name == u"Scribble") return std::make_shared<zrvScribble>();
    if (name == u"Ellipse") return std::make_shared<zrvEllipse>();
    if (name == u"Scene") return std::make_shared<zrvScene>();
    if (name == u"Text" || name == u"TextFrame") return std::make_shared<ZrText>();
    return nullptr;
}

void Install()
{
    zrvScene::SetShapeFactory(&CreateShape);
}

}
