#include "shapes/ShapeFactory.h"

#include "shapes/ZrPolygon.h"
#include "shapes/ZrText.h"
#include "shapes/zrvEllipse.h"
#include "shapes/zrvLine.h"
#include "shapes/zrvPolygon.h"
#include "shapes/zrvScribble.h"

namespace ShapeFactory {

ShapeGroup::ShapePtr CreateShape(QStringView name)
{
    // Rectangles, pictures and regular polygons come back as a zrvLine. It
    // writes the name it was read under again, so that a drawing saved,
    // opened and saved again is the same text.
    if (name == u"Polygon" || name == u"RectAngle" || name == u"Picture") {
        auto line = std::make_shared<zrvLine>();
        line->m_TypeDraw = name == u"RectAngle" ? TypeDraw::RectAngle
                           : name == u"Polygon" ? TypeDraw::Polygon
                                                : TypeDraw::Polyline;
        return line;
    }
    if (name == u"FreePolygon" || name == u"Polyline" || name == u"PolyDraw" || name == u"Curve")
        return std::make_shared<zrvPolygon>();
    if (name == u"Scribble") return std::make_shared<zrvScribble>();
    if (name == u"Ellipse") return std::make_shared<zrvEllipse>();
    if (name == u"Scene") return std::make_shared<ShapeGroup>();
    if (name == u"Text" || name == u"TextFrame") return std::make_shared<ZrText>();
    return nullptr;
}

void Install()
{
    ShapeGroup::SetShapeFactory(&CreateShape);
}

}
