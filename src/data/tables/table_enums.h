/*
 * Defines the enumerations together with their member names as strings, so that a cell can be
 * matched by name and the index of the name used as the value. EnumInfo carries the names for the
 * cell readers and column descriptors, and a compile-time check holds both lists to the same
 * length and the names to sorted order. Adding a member therefore means changing the enumeration
 * and its name list at the same position.
 */
#pragma once
// The enumerations of the table columns. Members are numbered alphabetically from 0 because the tables
// may name a member by its number; `None` is what an unreadable cell gives.
#include <algorithm>
#include <array>
#include <string_view>

// None takes -1, so the first real member is 0 and Quantity equals the number of real members:
// horse is 0, slide is 3 and Quantity is 4.
enum class VehicleType { None = -1, horse, kart, motor, slide, Quantity };
enum class WeaponType { None = -1, gun, stick, Quantity };
enum class LevelType { None = -1, bonus, boss, normal, Quantity };
enum class BossType { None = -1, beast, car, copter, Quantity };
// The member none is a real value, 2, and differs from None, which is -1.
enum class MotorCapacity { None = -1, acc, fever, none, Quantity };
enum class RecommendType { None = -1, empty, motor, weapon, Quantity };
enum class TaskType {
    None = -1,
    accelerate,
    beat,
    coin,
    fullBloodPass,
    meters,
    pass,
    treasure,
    win,
    Quantity
};
enum class UrgentTaskType { None = -1, accelerate, beat, gem, hitObstacle, jump, treasure, Quantity };
enum class NewyearRewardType { None = -1, coin, gem, Quantity };

namespace tables {

// Names of an enumeration and of its members by value, for reading cells and for the table generator.
template <class E>
struct EnumInfo;

// Specializes EnumInfo for one enumeration; #E yields its name for log lines, and to_array takes
// the array size from the list of names.
#define MC_TABLE_ENUM_INFO(E, ...)                                                            \
    template <>                                                                               \
    struct EnumInfo<E> {                                                                      \
        static constexpr std::string_view name = #E;                                          \
        static constexpr std::array members = std::to_array<std::string_view>({__VA_ARGS__}); \
    }

MC_TABLE_ENUM_INFO(VehicleType, "horse", "kart", "motor", "slide");
MC_TABLE_ENUM_INFO(WeaponType, "gun", "stick");
MC_TABLE_ENUM_INFO(LevelType, "bonus", "boss", "normal");
MC_TABLE_ENUM_INFO(BossType, "beast", "car", "copter");
MC_TABLE_ENUM_INFO(MotorCapacity, "acc", "fever", "none");
MC_TABLE_ENUM_INFO(RecommendType, "empty", "motor", "weapon");
MC_TABLE_ENUM_INFO(TaskType, "accelerate", "beat", "coin", "fullBloodPass", "meters", "pass", "treasure",
                   "win");
MC_TABLE_ENUM_INFO(UrgentTaskType, "accelerate", "beat", "gem", "hitObstacle", "jump", "treasure");
MC_TABLE_ENUM_INFO(NewyearRewardType, "coin", "gem");

#undef MC_TABLE_ENUM_INFO

// Compares the number of names with Quantity, which catches a member added on one side only; for
// VehicleType both are 4.
template <class E>
constexpr bool MembersMatch() {
    const auto& m = EnumInfo<E>::members;
    return m.size() == static_cast<size_t>(E::Quantity) && std::is_sorted(m.begin(), m.end());
}

// An enumeration is checked only if it is named here, so a new one needs its own term.
static_assert(MembersMatch<VehicleType>() && MembersMatch<WeaponType>() && MembersMatch<LevelType>() &&
                  MembersMatch<BossType>() && MembersMatch<MotorCapacity>() &&
                  MembersMatch<RecommendType>() && MembersMatch<TaskType>() &&
                  MembersMatch<UrgentTaskType>() && MembersMatch<NewyearRewardType>(),
              "table enumerations: names must be in value order, which is alphabetical");

}  // namespace tables
