#include "shapes/ShapeFactory.h"

#include "shapes/EllipseShape.h"
#include "shapes/FreeHandShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectangleShape.h"
#include "shapes/RegularPolygonShape.h"
#include "shapes/TextShape.h"

namespace ShapeFactory {

ShapeGroup::ShapePtr CreateShape(QStringView name)
{
    // Rectangles, pictures and regular polygons come back as a RectangleShape. It
    // writes the name it was read under again, so that a drawing saved,
    // opened and saved again is the same text.
    if (name == u"Polygon" || name == u"RectAngle" || name == u"Picture") {
        auto line = std::make_shared<RectangleShape>();
        line->m_TypeDraw = name == u"RectAngle" ? TypeDraw::RectAngle
                           : name == u"Polygon" ? TypeDraw::Polygon
                                                : TypeDraw::Polyline;
        return line;
    }
    if (name == u"FreePolygon" || name == u"Polyline" || name == u"PolyDraw" || name == u"Curve")
        return std::make_shared<PolylineShape>();
    if (name == u"Scribble") return std::make_shared<FreeHandShape>();
    if (name == u"Ellipse") return std::make_shared<EllipseShape>();
    if (name == u"Scene") return std::make_shared<ShapeGroup>();
    if (name == u"Text" || name == u"TextFrame") return std::make_shared<TextShape>();
    return nullptr;
}

void Install()
{
    ShapeGroup::SetShapeFactory(&CreateShape);
}

}
