#pragma once
// The strip of an item's kind-specific traits beside its picture: for a weapon the ranged and the
// several-targets tags, for a vehicle its ability (boost or invincibility) with the ability's length
// and icon. It keeps nothing of its own: what it shows is the last item given to it.
#include "ui/bound.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

class ShopData;

class ShopTagBox : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/ShopTagBox";

    // The layout under parent with the strip on its root; none, logged, when the layout is missing.
    static ShopTagBox* Create(engine::Node* parent);

    // A ShopDataWeapon or a ShopDataMotorcycle; none (logged) changes nothing.
    void SetShopData(ShopData* item);

    Bound<engine::Node> ccweaponTag{this, "weaponTag"};
    Bound<engine::Image> ccremoteTag_Image{this, "remoteTag"};
    Bound<engine::Image> ccmultipleTag_Image{this, "multipleTag"};
    Bound<engine::Image> cccapacityTag_Image{this, "capacityTag"};
    Bound<engine::Text> cccapacityDes_Text{this, "capacityDes"};
    Bound<engine::Image> cccapacityIcon_Image{this, "capacityIcon"};

protected:
    void Awake() override;
};
