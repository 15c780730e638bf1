#pragma once
// dynamic_cast with its answer kept per dynamic type. A plain dynamic_cast walks the class tree and
// compares type names with strcmp at each step; component and subsystem lookups ask the same few
// questions thousands of times a frame. For one dynamic type the cast to T is always the same offset
// (or always fails), so it is worked out once per (dynamic type, T) and then read from a small table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {

struct CastAnswer {
    const std::type_info* type;
    std::ptrdiff_t offset;
    bool is;
};

// Open addressing on the type_info's address; entries are never replaced, so a reader holds a
// complete one or none (the table is shared by threads).
template <class T, class Base>
struct CastTable {
    static constexpr size_t kSlots = 128;
    static inline std::atomic<const CastAnswer*> slots[kSlots] = {};
};

}  // namespace detail

template <class T, class Base>
T* CachedCast(Base* p) {
    static_assert(std::is_polymorphic_v<Base>);
    if constexpr (std::is_base_of_v<T, Base>) {
        return p;
    } else {
        if (!p) return nullptr;
        using Table = detail::CastTable<std::remove_cv_t<T>, std::remove_cv_t<Base>>;
        const std::type_info* type = &typeid(*p);
        const size_t home = (reinterpret_cast<uintptr_t>(type) >> 4) % Table::kSlots;
        char* bytes = reinterpret_cast<char*>(const_cast<std::remove_cv_t<Base>*>(p));
        for (size_t i = 0; i < Table::kSlots; ++i) {
            std::atomic<const detail::CastAnswer*>& slot = Table::slots[(home + i) % Table::kSlots];
            const detail::CastAnswer* answer = slot.load(std::memory_order_acquire);
            if (answer && answer->type == type)
                return answer->is ? reinterpret_cast<T*>(bytes + answer->offset) : nullptr;
            if (answer) continue;
            T* cast = dynamic_cast<T*>(p);
            auto* made = new detail::CastAnswer{
                type, cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(bytes) : 0,
                cast != nullptr};
            const detail::CastAnswer* expected = nullptr;
            if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
                delete made;
                // Another thread filled the slot: it may hold this very type.
                if (expected->type == type) return cast;
                continue;
            }
            return cast;
        }
        return dynamic_cast<T*>(p);  // a full table: no answer kept
    }
}

}  // namespace engine
