#include "world/map_element_obstacle.h"

void MapElementObstacle::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    mRefz = transform().localPosition().z + kRefzAhead;
}
