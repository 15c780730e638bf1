#pragma once
// The player's data in the publisher's cloud object store: JSON values saved, pushed, read and
// listed under a namespace, the app id, a user id and a path. One object per run, "__zp_cloud__".
// The user id, app id and token are the native side's, not the SDK login's. Without a token nothing
// is sent: completed(false) at once. The store, not this client, decides whose values a token may
// touch.
//
// Replies: save, push and delete pass ok on (a key the store does not hold counts as done);
// GetField and GetLocalPrefs pass the value on as the cloud routine gives it (true and none when the
// path holds nothing); GetSingleObject and Query need a value readable as T, else (false, none).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/singleton_component.h"
#include "sdk/type_name.h"
#include "sdk/zp_bridge.h"
#include "sdk/zp_cloud_value.h"
#include "sdk/zp_debug.h"
#include "sdk/zp_net.h"

class ZPApplication;

namespace Quillarbor {

class ZPCloud : public SingletonComponent<ZPCloud> {
public:
    static constexpr std::string_view kTypeName = "ZPCloud";
    static constexpr const char* kObjectName = "__zp_cloud__";
    // The fixed suffix of the preference object's path.
    static constexpr const char* FMD5 = "CBEE640E2E7BB96B";
    static constexpr const char* kSavePath = "/api/velmstore/v2/save";
    static constexpr const char* kPushPath = "/api/velmstore/v2/push";
    static constexpr const char* kRetrievePath = "/api/velmstore/v2/retrieve";
    static constexpr const char* kQueryPath = "/api/velmstore/v2/query_namespace";

    using Body = nlohmann::ordered_json;
    using Completed = std::function<void(bool ok)>;
    using ValueCompleted = std::function<void(bool ok, const std::optional<nlohmann::json>& value)>;
    using TextCompleted = std::function<void(bool ok, const std::optional<std::string>& text)>;
    template <class T>
    using ObjectCompleted = std::function<void(bool ok, const std::optional<T>& object)>;
    template <class T>
    using ListCompleted = std::function<void(bool ok, const std::optional<std::vector<T>>& list)>;

    // Before the first operation: the native key values and the base address come from the bridge.
    static void Init(std::shared_ptr<ZPBridge> bridge);
    static void Init(ZPApplication* bridge);

    // The native key values; none without a bridge, and an error line when empty.
    static std::optional<std::string> GetUserId();
    static std::optional<std::string> GetAppId();
    // "ZPLocalPrefs" followed by FMD5.
    static std::string PreferencePath();

    template <class T>
    void AddObject(const std::string& space, const T& data, Completed completed) {
        Body body = Base(space, "");
        body["value"] = ZPCloudValue<T>::ToJson(data);
        Send(kSavePath, body, PassOk(std::move(completed)));
    }
    template <class T>
    void SetSingleObject(const std::string& space, const T& data, Completed completed) {
        Body body = Base(space, "");
        body["path"] = std::string(TypeNameOf<T>);
        body["value"] = ZPCloudValue<T>::ToJson(data);
        Send(kSavePath, body, PassOk(std::move(completed)));
    }
    template <class T>
    void GetSingleObject(const std::string& space, ObjectCompleted<T> completed) {
        Body body = Base(space, "");
        body["path"] = std::string(TypeNameOf<T>);
        Send(kRetrievePath, body, [completed](bool ok, const std::optional<nlohmann::json>& value) {
            auto read = ReadAs<T>(ok, value);
            if (completed) completed(read.has_value(), read);
        });
    }
    void GetSingleObject(const std::string& space, const std::string& path, TextCompleted completed);
    template <class T>
    void DeleteSingleObject(const std::string& space, Completed completed) {
        Body body = Base(space, "");
        body["path"] = std::string(TypeNameOf<T>);
        Send(kSavePath, body, PassOk(std::move(completed)));
    }
    // Under the native user id.
    template <class T>
    void SetField(const std::string& space, const std::string& path, const T& value, Completed completed) {
        SetField<T>(space, "", path, value, std::move(completed));
    }
    template <class T>
    void SetField(const std::string& space, const std::string& userId, const std::string& path,
                  const T& value, Completed completed) {
        Body body = Base(space, userId);
        body["path"] = path;
        body["value"] = ZPCloudValue<T>::ToJson(value);
        Send(kSavePath, body, PassOk(std::move(completed)));
    }
    // Under the native user id.
    void GetField(const std::string& space, const std::string& path, ValueCompleted completed);
    void GetField(const std::string& space, const std::string& userId, const std::string& path,
                  ValueCompleted completed);
    template <class T>
    void PushField(const std::string& space, const std::string& path, const T& value, Completed completed) {
        Body body = Base(space, "");
        body["path"] = path;
        body["value"] = ZPCloudValue<T>::ToJson(value);
        Send(kPushPath, body, PassOk(std::move(completed)));
    }
    // A save without a value.
    void DeleteField(const std::string& space, const std::string& path, Completed completed);
    template <class T>
    void Query(const std::string& space, const std::string& path, const std::string& orderBy, bool desc,
               int startIndex, int limit, ListCompleted<T> completed) {
        Body body = Base(space, "");
        body["path"] = path;
        body["order_by"] = orderBy;
        body["desc"] = desc;
        body["start_at"] = startIndex;
        body["limit"] = limit;
        Send(kQueryPath, body, [completed](bool ok, const std::optional<nlohmann::json>& value) {
            auto read = ReadAs<std::vector<T>>(ok, value);
            if (completed) completed(read.has_value(), read);
        });
    }

    // isCover changes nothing: both forms send the same request.
    void GetLocalPrefs(bool isCover, ValueCompleted completed);
    // Sends the preferences unless they are what the last good save sent. A failed save is sent
    // again by the next call; edits made while a save is in flight go out with the next one.
    void SaveLocalPrefs(Completed completed);

    // The preference text of the last save the store confirmed; none before.
    const std::optional<std::string>& lastData() const { return lastData_; }

    static void ResetForTests();

protected:
    static std::optional<std::string> GetToken();
    // The creation step: the object's name.
    void Init() override;

private:
    // "namespace", "app_id", "id": the user id given, else the native one.
    static Body Base(const std::string& space, const std::string& userId);
    // Completes at once with (false, none) when it cannot go out.
    void Send(const char* route, const Body& body, ZPNet::CloudCallback callback);
    static ZPNet::CloudCallback PassOk(Completed completed);
    static std::optional<std::string> NativeValue(const char* key, const char* missingLine);

    // None unless ok and a value came that reads as T; an unreadable one is logged.
    template <class T>
    static std::optional<T> ReadAs(bool ok, const std::optional<nlohmann::json>& value) {
        if (!ok || !value || value->is_null()) return std::nullopt;
        try {
            return ZPCloudValue<T>::FromJson(*value);
        } catch (const std::exception& fault) {
            ZPDebug::LogException(fault);
            return std::nullopt;
        }
    }

    static inline std::shared_ptr<ZPBridge> sBridge;
    std::optional<std::string> lastData_;
};

}  // namespace Quillarbor
