/*
 * Stateless entry points that put one check in front of the cloud object. An operation lends its
 * callback to Cloud, which returns either the current object or, after reporting the failure
 * through that callback, null. With an object in hand, the operation moves the callback on into
 * the matching ZPCloud method. The shorter Query forms fill in the missing arguments and end in
 * the longest one, so the check is made once there too.
 */
#pragma once
// What applications call for the cloud store: each operation forwards to ZPCloud::Instance (and
// completes with false when there is none).
#include <memory>
#include <string>
#include <type_traits>

#include "sdk/zp_cloud.h"

namespace Quillarbor {

class ZPCloudArchive {
public:
    ZPCloudArchive() = delete;

    static void Init(std::shared_ptr<ZPBridge> bridge) { ZPCloud::Init(std::move(bridge)); }
    // A bare nullptr picks this overload, because a plain pointer conversion ranks above building
    // a shared_ptr.
    static void Init(ZPApplication* bridge) { ZPCloud::Init(bridge); }

    static void GetFieldByUser(const std::string& space, const std::string& userId, const std::string& path,
                               ZPCloud::ValueCompleted completed) {
        // Cloud takes the callback by const reference and is done before the move, so the callback
        // is still whole when it is handed on.
        if (ZPCloud* cloud = Cloud(completed)) cloud->GetField(space, userId, path, std::move(completed));
    }
    static void GetField(const std::string& space, const std::string& path,
                         ZPCloud::ValueCompleted completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->GetField(space, path, std::move(completed));
    }
    template <class T>
    static void SetFieldByUser(const std::string& space, const std::string& userId, const std::string& path,
                               const T& value, ZPCloud::Completed completed) {
        // T is deduced from the value and passed on as it is. A text literal such as "abc" gives
        // char[4], so name std::string as T to have it converted first.
        if (ZPCloud* cloud = Cloud(completed))
            cloud->SetField<T>(space, userId, path, value, std::move(completed));
    }
    template <class T>
    static void SetField(const std::string& space, const std::string& path, const T& value,
                         ZPCloud::Completed completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->SetField<T>(space, path, value, std::move(completed));
    }
    template <class T>
    static void PushField(const std::string& space, const std::string& path, const T& value,
                          ZPCloud::Completed completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->PushField<T>(space, path, value, std::move(completed));
    }
    static void DeleteField(const std::string& space, const std::string& path, ZPCloud::Completed completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->DeleteField(space, path, std::move(completed));
    }
    template <class T>
    static void AddObject(const std::string& space, const T& data, ZPCloud::Completed completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->AddObject<T>(space, data, std::move(completed));
    }
    template <class T>
    static void GetSingleObject(const std::string& space, ZPCloud::ObjectCompleted<T> completed) {
        // T has to be named by a caller that passes a lambda, since a lambda's own type gives the
        // compiler nothing to deduce it from.
        if (ZPCloud* cloud = Cloud(completed)) cloud->GetSingleObject<T>(space, std::move(completed));
    }
    static void GetSingleObject(const std::string& space, const std::string& path,
                                ZPCloud::TextCompleted completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->GetSingleObject(space, path, std::move(completed));
    }
    template <class T>
    static void SetSingleObject(const std::string& space, const T& data, ZPCloud::Completed completed) {
        if (ZPCloud* cloud = Cloud(completed)) cloud->SetSingleObject<T>(space, data, std::move(completed));
    }
    template <class T>
    static void DeleteSingleObject(const std::string& space, ZPCloud::Completed completed) {
        // T stands in no parameter and so can never be deduced: callers write
        // DeleteSingleObject<T>(space, completed).
        if (ZPCloud* cloud = Cloud(completed)) cloud->DeleteSingleObject<T>(space, std::move(completed));
    }

    // The first ten, say, of a namespace by one member, from the start, rising.
    template <class T>
    static void Query(const std::string& space, const std::string& orderBy, int limit,
                      ZPCloud::ListCompleted<T> completed) {
        // Query<T>("s", "level", 10, done) becomes Query<T>("s", "", "level", false, 0, 10, done).
        // The three forms take four, six and seven arguments, and that count alone tells them
        // apart.
        Query<T>(space, "", orderBy, false, 0, limit, std::move(completed));
    }
    template <class T>
    static void Query(const std::string& space, const std::string& orderBy, bool desc, int startIndex,
                      int limit, ZPCloud::ListCompleted<T> completed) {
        Query<T>(space, "", orderBy, desc, startIndex, limit, std::move(completed));
    }
    template <class T>
    static void Query(const std::string& space, const std::string& path, const std::string& orderBy,
                      bool desc, int startIndex, int limit, ZPCloud::ListCompleted<T> completed) {
        // The start index and the limit go on unchecked; no range is enforced at this level.
        if (ZPCloud* cloud = Cloud(completed))
            cloud->Query<T>(space, path, orderBy, desc, startIndex, limit, std::move(completed));
    }

private:
    // None, logged and completed with false, when the cloud object cannot be had.
    template <class F>
    static ZPCloud* Cloud(const F& completed) {
        // The instance is asked for anew on every call and not kept here, so a cloud object that
        // appears later is picked up.
        if (ZPCloud* cloud = ZPCloud::Instance()) return cloud;
        ZPDebug::LogError("[ZPCloud] no cloud object: not sent");
        // An empty callback is skipped, as calling an empty std::function throws. The failure is
        // delivered before the operation returns, so callers must be ready for their callback to
        // run inside the call itself.
        if (completed) {
            // Callbacks come in two shapes: one takes the bare success flag, the other a flag and
            // an optional result. The choice is made at compile time, because the call that does
            // not fit F would not compile.
            if constexpr (std::is_invocable_v<F, bool>)
                completed(false);
            else
                completed(false, std::nullopt);
        }
        return nullptr;
    }
};

}  // namespace Quillarbor
