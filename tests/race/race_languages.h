#pragma once
// The three languages the race scene's texts are checked in, each by the edition that forces it.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace racetest {

struct Language {
    const char* name;
    const char* appTag;
    // Shaped by the Farsi shaper, which a panel's test installs itself.
    bool farsi;
};

// gtest shows the case by its name, never by its bytes.
inline void PrintTo(const Language& l, std::ostream* os) {
    *os << l.name;
}

inline const std::vector<Language> kLanguages = {
    {"en", "en_gp", false}, {"zh", "cn_ios", false}, {"fa", "en_arab", true}};

inline std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
    return info.param.name;
}

}  // namespace racetest
