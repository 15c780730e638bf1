#pragma once
// The resource record: the packaged JSON "dynamic_load" listing resource paths by scene and level
// ({"GameScene": {"public": ["Entities/..."], "12": [...]}}), with the scene and level the game is
// switching to. Read once, at first access, and kept for the run.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ResourcesRecordManager {
public:
    static constexpr const char* defaultScene = "defaultScene";
    static constexpr const char* defaultLevel = "public";

    static ResourcesRecordManager& Instance();

    std::string defaultRecordFilePath = "dynamic_load";
    // Scene -> level -> resource paths.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> recordLoadData;
    std::set<std::string> allFilePaths;
    std::string curScene = defaultScene;
    std::string curLevel = defaultLevel;

    void SetLevelIndex(const std::string& scene, const std::string& level);

    // The next Instance reads the record again.
    static void ResetForTests();

private:
    ResourcesRecordManager();
    // A missing record, or one that is not the shape above, gives the empty default record.
    void ReadRecord();
    void UseDefaultRecord();

    static std::unique_ptr<ResourcesRecordManager>& Slot();
};
