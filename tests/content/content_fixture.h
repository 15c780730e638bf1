#pragma once
// The packaged tables loaded the way the game loads them: the real content roots, the real loader, one
// language at a time. Checks collect every fault they find, each naming its table, row and column, so one
// run lists everything that is wrong with the rows.
#include <filesystem>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/tables/config_manager.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"

namespace contenttest {

// A language that ships its own text tables.
struct Language {
    const char* name;     // for messages
    const char* system;   // the platform's word for it
    const char* edition;  // what the edition's language rule turns it into; null when no rule
    const char* word;     // the word the loader ends up with
};

inline constexpr Language kEnglish{"English", "english", nullptr, "english"};
inline constexpr Language kChinese{"Simplified Chinese", "chinesesimplified", nullptr, "chinese"};
inline constexpr Language kFarsi{"Farsi", "english", "farsi", "farsi"};
inline constexpr Language kShippedLanguages[] = {kEnglish, kChinese, kFarsi};

// The resource a table reads in that language ("StringTemplate_Farsi", "MainTemplate").
std::string ResourceOf(std::string_view table, const Language& language);

// What a check found. Usage: faults.At("MainTemplate", "1001", "Shop_Weapon") << "the list is empty";
class Faults {
public:
    class Line {
    public:
        Line(Faults& owner, std::string prefix) : owner_(owner), prefix_(std::move(prefix)) {}
        ~Line() { owner_.lines_.push_back(prefix_ + stream_.str()); }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        template <class T>
        Line& operator<<(const T& value) {
            stream_ << value;
            return *this;
        }

    private:
        Faults& owner_;
        std::string prefix_;
        std::ostringstream stream_;
    };

    Line At(std::string_view table, std::string_view key, std::string_view column);
    Line At(std::string_view table, std::string_view key);
    Line At(std::string_view table);

    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// One fault a line, for the failure message.
std::ostream& operator<<(std::ostream& out, const Faults& faults);

// Every table class, for walks over all of them.
struct TableInfo {
    std::string_view name;
    void (*parse)();
    bool (*has)(std::string_view key);
};
std::span<const TableInfo> Tables();
const TableInfo* FindTableInfo(std::string_view name);

// A text key that a layout names: dialogs fill every label whose node name begins with "@" with the text
// of that name.
struct LayoutKey {
    std::string key;
    std::string where;  // the file and the node's path in it
};
// Every such node name in the prefabs and scenes under the roots; a layout that is not JSON is a fault.
std::vector<LayoutKey> LayoutTextKeys(std::span<const std::filesystem::path> roots, Faults& faults);

// A row as the packaged text holds it: the key, then every cell after it.
struct RawRow {
    std::string key;
    std::vector<std::string> cells;
};

class PackagedContent : public testsupport::EngineTest {
protected:
    engine::LogCapture log;
    engine::Resources* resources = nullptr;

    // The content roots of the build, and the tables loaded in English.
    void SetUp() override;
    void TearDown() override;

    // A fresh run in that language with every table parsed; returns the warnings and errors of the load.
    std::vector<engine::LogRecord> Load(const Language& language);

    // The packaged text of a resource; empty when it is missing.
    std::string Text(std::string_view resource) const;
    std::vector<RawRow> RawRows(std::string_view resource) const;
};

}  // namespace contenttest
