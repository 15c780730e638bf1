#pragma once
// The name of a type as written in its declaration, which C++ cannot tell at run time: by default the
// type's own constant `kTypeName`; a type that cannot carry one specialises the trait instead.
#include <string_view>

namespace Quillarbor {

template <class T>
struct TypeName {
    static constexpr std::string_view value = T::kTypeName;
};

template <class T>
inline constexpr std::string_view TypeNameOf = TypeName<T>::value;

}  // namespace Quillarbor
