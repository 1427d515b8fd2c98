// Kept apart from the rest of the mapping so that only code drawing the
// document's view needs the document state linked in.
#include "model/WorldMapping.h"

#include "model/Document.h"

namespace Document {

MappingState SetWorldMapping(platform::Surface& pic)
{
    return SetWorldMapping(pic, Rect{ViewXmin, ViewYmin, ViewXmax, ViewYmax});
}

}
