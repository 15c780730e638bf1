#pragma once
// One vehicle or weapon the player may own: its row of the gear tables plus what the player has of it,
// owned or not and its upgrade level, kept in the key-value store under the item's id ("motor1002",
// "weapon1003") and id + "level". ShopManager makes one per item of the active configuration and keeps
// them for the run. Nothing here checks or charges a balance: a caller that sells takes the price first.
//
// The events may gain or lose handlers while they are raised (a garage panel closing from its own
// handler): a handler removed during a raise is not called by it any more.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

struct QualityTemplate;

class ShopManager;

class ShopData {
public:
    // The value's name is the prefix of the item's keys and its position in reports.
    enum class ItemType { weapon = 0, motor = 1 };
    static std::string_view ItemTypeName(ItemType type);

    virtual ~ShopData() = default;
    ShopData(const ShopData&) = delete;
    ShopData& operator=(const ShopData&) = delete;

    // (item, how it was granted: "gem", "ad", "signin", "lottery", "activity", "challenge").
    engine::Event<ShopData*, std::string_view> onGetted;
    engine::Event<ShopData*> onUpgraded;
    // A watched ad was counted for the item's kind.
    engine::Event<> onWatchAds;

    int index = 0;  // position in its ShopManager list
    std::string id;
    std::string key;
    QualityTemplate* quality = nullptr;
    bool activityGet = false;  // obtainable only through events
    int unlockLevel = 0;
    int getGemPrice = 0;  // 0: not sold for gems
    int getAdsTimes = 0;  // 0: not granted by watched ads
    bool getted = false;
    int level = 1;  // 1 .. maxLevel
    int maxLevel = 0;

    virtual ItemType type() const = 0;
    // The watched-ad counter of the item's kind, shared by all its items; the write is saved at once.
    virtual int watchAdsTimes() const = 0;
    virtual void SetWatchAdsTimes(int value) = 0;
    // Coins the next level-up costs.
    virtual int upgradeCoinCost() const = 0;
    // Makes the attribute row of the current level the item's attribute.
    virtual void OnLevelUpdate() = 0;
    // Display name with the level in size-32 rich text; nameMax at the highest level.
    virtual std::string name() const = 0;
    virtual std::string nameMax() const = 0;

    // Enough campaign levels finished.
    bool unlock() const;
    bool isMaxLevel() const;

    // Owned from now on (saved), then onGetted and "gt_get_equ". Granting an owned item again repeats all
    // three.
    void Get(std::string_view method);
    // One level up (saved), then onUpgraded and "gt_equ_growup"; nothing at the highest level. site: "shop",
    // "homepage".
    void Upgrade(std::string_view site);
    // One more watched ad for the item's kind (saved), then onWatchAds.
    void WatchAds();

protected:
    // What construction copies from the item's row.
    struct Source {
        std::string_view key;
        QualityTemplate* quality = nullptr;
        bool activityGet = false;
        int unlockLevel = 0;
        int getGemPrice = 0;
        int getAdsTimes = 0;
        int attributeCount = 0;
    };
    // The stored level (clamped, not written back) and the ownership rule.
    ShopData(ItemType kind, const Source& row, int index);

    // "motorWatchAdsTimes" or "weaponWatchAdsTimes".
    std::string watchAdsKey() const;
    // The kind's counter in memory and in the store, left for the caller to save.
    virtual void PutWatchAdsTimes(int value) = 0;

    // "{0}<size=32> ({1})</size>": the row's name text and a level text.
    static std::string NameWith(std::string_view nameKey, const std::string& levelText);
    // The level's entry of an attribute list counting from 1, clamped into it; none for an empty list.
    template <class Attribute>
    static Attribute* AttributeAt(const std::vector<Attribute*>& list, int level) {
        if (list.empty()) return nullptr;
        const size_t at = level < 1 ? 0 : std::min(list.size(), static_cast<size_t>(level)) - 1;
        return list[at];
    }

private:
    friend class ShopManager;
    // The two halves of Get, so a watched ad that grants several items saves them with its count in one
    // write: the owned flag in memory and the store (unsaved), then the event.
    void MarkGetted();
    void AnnounceGetted(std::string_view method);

    ItemType kind_;
};
