// The table text format, the cell kinds with their fallbacks, references and the lookups.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/tables/level_template.h"
#include "data/tables/message_template.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/quality_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/string_template.h"
#include "data/tables/tables_fixture.h"
#include "data/tables/task_template.h"
#include "data/tables/theme_list_template.h"
#include "data/tables/theme_template.h"
#include "data/tables/weapon_template.h"

using namespace tablestest;

namespace {

using TableFormat = TablesTest;

// The rows pin down both separators: a row ends at "%-%" directly followed by a line feed, and a
// cell ends at "%^%". Other characters, including blanks, CR and lone line feeds, are cell text,
// so trimming or normalising them in the loader would break these cases.
TEST_F(TableFormat, RowsAndCellsSplitOnlyAtTheirSeparatorsAndNothingIsTrimmed) {
    Put("StringTemplate", Rows({
                              "@1%^% leading space",
                              "@2%^%two\nlines",
                              "@3%^%cr kept\r",
                              "@4%^%a%-%b",           // no LF after it: not a row separator
                              "@5%^%x%-%\r\n@6%^%y",  // CR before the LF: one row, and "y" an extra cell
                              "@7%^%first%^%extra",
                              " @8%^%spaced key",
                              "@9%^%",
                          }));
    struct Case {
        const char* key;
        // nullopt means the key must have no row, unlike "@9", whose row exists with an empty
        // text.
        std::optional<std::string> text;
    };
    // "@6" follows a "%-%" that did not end its row, so it is part of the text of "@5" and not a
    // key. "@8" misses because the blank in front belongs to the key.
    const Case cases[] = {
        {"@1", " leading space"}, {"@2", "two\nlines"}, {"@3", "cr kept\r"}, {"@4", "a%-%b"},
        {"@5", "x%-%\r\n@6"},     {"@6", std::nullopt}, {"@7", "first"},     {"@8", std::nullopt},
        {" @8", "spaced key"},    {"@9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        StringTemplate* row = StringTemplate::Tem(c.key);
        ASSERT_EQ(row != nullptr, c.text.has_value());
        if (row) {
            EXPECT_EQ(row->text, *c.text);
        }
    }
    // Eight strings go in and eight rows come out: the extra cells of "@5" and "@7" neither add
    // nor cost a row.
    EXPECT_EQ(StringTemplate::Lis().size(), 8u);
}

// Cases become rows keyed by a letter and the case index, spread over three tables. The tables are
// written before the first Tem, since a table is parsed once and later text is not picked up.
TEST_F(TableFormat, CellKindsReadTheirValueOrTheirFallback) {
    // Every case is one row; the cell under test sits in its column and the others stay empty.
    struct IntCase {
        const char* cell;
        int value;
    };
    // Blanks, tabs and CR around the number are ignored and a leading plus is accepted, but the
    // whole cell must be one int. "12abc" gives 0 and not 12, and 2147483648, one above the
    // largest 32-bit int, gives 0 instead of wrapping.
    const IntCase ints[] = {{"12", 12}, {" 12 ", 12}, {"\t3\r", 3}, {"-7", -7},        {"+5", 5},
                            {"abc", 0}, {"12abc", 0}, {"1.5", 0},   {"2147483648", 0}, {"", 0}};
    struct FloatCase {
        const char* cell;
        float value;
    };
    // "1,5" falls back to 0 instead of stopping at 1, and "inf" and "nan" count as unparsable, so
    // those spellings bring no non-finite value into a row.
    const FloatCase floats[] = {{"0.5", 0.5f}, {" -1.25e2 ", -125.f}, {".5", 0.5f}, {"3", 3.f}, {"1,5", 0.f},
                                {"abc", 0.f},  {"inf", 0.f},          {"nan", 0.f}, {"", 0.f}};
    struct BoolCase {
        const char* cell;
        bool value;
    };
    const BoolCase bools[] = {{"true", true}, {"True", true}, {" TRUE\r", true}, {"false", false},
                              {"1", false},   {"yes", false}, {"", false}};
    struct LevelCase {
        const char* cell;
        LevelType value;
    };
    // Enum names are matched strictly: case counts, and "boss\n" is not trimmed into a match. A
    // numeric cell is taken as the underlying value, so "1" is boss and "7" comes through as 7
    // without falling back to None.
    const LevelCase levels[] = {{"boss", LevelType::boss},    {"Boss", LevelType::None},
                                {"1", LevelType::boss},       {"7", static_cast<LevelType>(7)},
                                {"", LevelType::None},        {"boss\n", LevelType::None},
                                {"normal", LevelType::normal}};
    struct TaskCase {
        const char* cell;
        TaskType value;
    };
    const TaskCase tasks[] = {
        {"fullBloodPass", TaskType::fullBloodPass}, {"win", TaskType::win}, {"-1", TaskType::None}};

    // Put replaces a table's whole file, so cases that share a table are gathered in one vector:
    // ints with tasks, floats with bools.
    std::vector<std::string> taskRows, soundRows, levelRows;
    // Row takes the key, the number of cells after it and the filled cells by column, counted from
    // 1 after the key. "i0" gets "12" in column 4 and three empty cells before it.
    for (size_t i = 0; i < std::size(ints); ++i)
        taskRows.push_back(Row("i" + std::to_string(i), 4, {{4, ints[i].cell}}));
    for (size_t i = 0; i < std::size(tasks); ++i)
        taskRows.push_back(Row("t" + std::to_string(i), 4, {{3, tasks[i].cell}}));
    for (size_t i = 0; i < std::size(floats); ++i)
        soundRows.push_back(Row("f" + std::to_string(i), 4, {{3, floats[i].cell}}));
    for (size_t i = 0; i < std::size(bools); ++i)
        soundRows.push_back(Row("b" + std::to_string(i), 4, {{4, bools[i].cell}}));
    for (size_t i = 0; i < std::size(levels); ++i)
        levelRows.push_back(Row("l" + std::to_string(i), 9, {{1, levels[i].cell}}));
    Put("TaskTemplate", Rows(taskRows));
    Put("SoundTemplate", Rows(soundRows));
    Put("LevelTemplate", Rows(levelRows));

    for (size_t i = 0; i < std::size(ints); ++i) {
        SCOPED_TRACE(std::string("int '") + ints[i].cell + "'");
        EXPECT_EQ(TaskTemplate::Tem("i" + std::to_string(i))->value, ints[i].value);
    }
    for (size_t i = 0; i < std::size(tasks); ++i) {
        SCOPED_TRACE(std::string("task '") + tasks[i].cell + "'");
        EXPECT_EQ(TaskTemplate::Tem("t" + std::to_string(i))->type, tasks[i].value);
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(std::string("float '") + floats[i].cell + "'");
        EXPECT_FLOAT_EQ(SoundTemplate::Tem("f" + std::to_string(i))->volume, floats[i].value);
    }
    for (size_t i = 0; i < std::size(bools); ++i) {
        SCOPED_TRACE(std::string("bool '") + bools[i].cell + "'");
        EXPECT_EQ(SoundTemplate::Tem("b" + std::to_string(i))->IsLoop, bools[i].value);
    }
    for (size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(std::string("level '") + levels[i].cell + "'");
        EXPECT_EQ(LevelTemplate::Tem("l" + std::to_string(i))->type, levels[i].value);
    }
    // A cell that does not parse is named in the log; an empty one is normal and is not.
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "TaskTemplate row 'i5' column value: 'abc' is not an int"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'Boss' is not LevelType"));
    // 'i9' is the empty cell at index 9 of ints and 'i5' is "abc" at index 5, so reordering that
    // list means changing the keys named here.
    EXPECT_FALSE(log.Contains("row 'i9'"));
}

// A reference cell fills two fields: a list with one entry per non-empty piece, and a single
// pointer equal to the list's first entry, or null when the list is empty. Unknown keys hold their
// place as null, so later entries do not move up.
TEST_F(TableFormat, ReferenceCellsSkipEmptyPiecesAndKeepUnknownKeysAsEmptyEntries) {
    Put("ThemeTemplate", Rows({Row("t1", 9, {{1, "first"}}), Row("t2", 9, {{1, "second"}})}));
    Put("ThemeListTemplate", Rows({
                                 Row("a", 4, {{1, "t1,,t2,"}, {2, ""}, {3, "t1,nope,t2"}, {4, "nope,t2"}}),
                                 Row("b", 4, {{1, "t2,t1,t2"}, {2, " t1"}, {3, ",,"}, {4, "t1"}}),
                             }));
    ThemeTemplate* t1 = ThemeTemplate::Tem("t1");
    ThemeTemplate* t2 = ThemeTemplate::Tem("t2");
    // An unresolved reference is null too, so without this check missing themes could make the
    // comparisons below pass for the wrong reason.
    ASSERT_TRUE(t1 && t2);
    using List = std::vector<ThemeTemplate*>;
    struct Case {
        const char* where;
        ThemeTemplate* single;
        const List& list;
        ThemeTemplate* expectedSingle;
        List expectedList;
    };
    ThemeListTemplate* a = ThemeListTemplate::Tem("a");
    ThemeListTemplate* b = ThemeListTemplate::Tem("b");
    ASSERT_TRUE(a && b) << "a row with an unknown reference still loads, and so do the rows after it";
    // For "nope,t2" the single field is null although t2 exists: it follows the first entry, not
    // the first one that resolves. " t1" is looked up with its blank and finds nothing, while ",,"
    // has no pieces and gives an empty list, not nulls.
    const Case cases[] = {
        {"empty piece and trailing comma", a->iOS_inland, a->iOS_inlandList, t1, {t1, t2}},
        {"empty cell", a->iOS_oversea, a->iOS_overseaList, nullptr, {}},
        {"unknown key in the middle", a->Android_inland, a->Android_inlandList, t1, {t1, nullptr, t2}},
        {"unknown key first", a->Android_oversea, a->Android_overseaList, nullptr, {nullptr, t2}},
        {"order and repeats kept", b->iOS_inland, b->iOS_inlandList, t2, {t2, t1, t2}},
        {"pieces are not trimmed", b->iOS_oversea, b->iOS_overseaList, nullptr, {nullptr}},
        {"only commas", b->Android_inland, b->Android_inlandList, nullptr, {}},
        {"one key", b->Android_oversea, b->Android_overseaList, t1, {t1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(c.single, c.expectedSingle);
        EXPECT_EQ(c.list, c.expectedList);
    }
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning,
                     "ThemeListTemplate row 'a' column Android_inland: ThemeTemplate has no row 'nope'"));
}

// References point at the target table's own row objects and are not copies, which is why
// addresses are compared here and not field values.
TEST_F(TableFormat, OneKeyIsOneRowObjectForEveryTableThatNamesIt) {
    Put("QualityTemplate", Rows({Row("q1", 5, {{1, "10"}}), Row("q2", 5, {{1, "20"}})}));
    Put("MotorcycleTemplate", Row("m1", 25, {{12, "q1"}}));
    Put("WeaponTemplate", Row("w1", 20, {{2, "q1,q2,q1"}}));

    MotorcycleTemplate* motor = MotorcycleTemplate::Tem("m1");
    WeaponTemplate* weapon = WeaponTemplate::Tem("w1");
    ASSERT_TRUE(motor && weapon);
    QualityTemplate* q1 = QualityTemplate::Tem("q1");
    EXPECT_EQ(motor->quality, q1);
    EXPECT_EQ(weapon->quality, q1);
    EXPECT_EQ(weapon->qualityList[2], q1);

    // The table text holds 10 and 20, so a 99 read through another path can only come from this
    // write to the shared row.
    QualityTemplate::Dic().Find("q1")->R = 99;
    EXPECT_EQ(motor->quality->R, 99) << "a change through the live map is seen through every reference";
    EXPECT_EQ(QualityTemplate::Lis().front()->R, 99);

    // Looked up again: not parsed again, even with a new text in the content folder.
    Put("QualityTemplate", Row("q3", 5, {}));
    // Other tables hold pointers to these rows, so a second parse that replaced the objects would
    // break them.
    EXPECT_EQ(QualityTemplate::Tem("q1"), q1);
    EXPECT_EQ(QualityTemplate::Tem("q3"), nullptr);
    EXPECT_EQ(MotorcycleTemplate::Tem("m1"), motor);
}

// Key parts are joined with ':', so ("notify", "thirdday") means "notify:thirdday". Lis takes a
// row whose key equals the joined prefix or continues it with ':', which keeps "notifyx" and
// "other:notify:x" out of Lis("notify").
TEST_F(TableFormat, TemJoinsItsKeysAndLisFiltersByKeyPrefixInTableOrder) {
    Put("MessageTemplate", Rows({
                               Cells({"notify:nextday", "@1"}),
                               Cells({"notifyx", "@2"}),
                               Cells({"notify:thirdday", "@3"}),
                               Cells({"Notify:fourthday", "@4"}),
                               Cells({"notify", "@5"}),
                               Cells({"1001", "@6"}),
                               Cells({"other:notify:x", "@7"}),
                           }));
    auto keysOf = [](const std::vector<MessageTemplate*>& rows) {
        std::vector<std::string> keys;
        for (auto* r : rows)
            keys.push_back(r->key);
        return keys;
    };
    using Keys = std::vector<std::string>;

    // Checked first because two failed lookups would also compare equal on the next line.
    ASSERT_NE(MessageTemplate::Tem("notify", "thirdday"), nullptr);
    EXPECT_EQ(MessageTemplate::Tem("notify", "thirdday"), MessageTemplate::Tem("notify:thirdday"));
    EXPECT_EQ(MessageTemplate::Tem("Notify:thirdday"), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(MessageTemplate::Tem("notify:fourthday"), nullptr);
    // An int argument is looked up as its decimal text; the check after this one rules out that
    // both sides are null.
    EXPECT_EQ(MessageTemplate::Tem(1001), MessageTemplate::Tem("1001"));
    EXPECT_NE(MessageTemplate::Tem(1001), nullptr);

    EXPECT_EQ(keysOf(MessageTemplate::Lis()), (Keys{"notify:nextday", "notifyx", "notify:thirdday",
                                                    "Notify:fourthday", "notify", "1001", "other:notify:x"}));
    EXPECT_EQ(keysOf(MessageTemplate::Lis("notify")), (Keys{"notify:nextday", "notify:thirdday", "notify"}));
    EXPECT_EQ(keysOf(MessageTemplate::Lis("notify", "thirdday")), (Keys{"notify:thirdday"}));
    EXPECT_EQ(keysOf(MessageTemplate::Lis("notify:thirdday")), (Keys{"notify:thirdday"}));
    EXPECT_EQ(keysOf(MessageTemplate::Lis(1001)), (Keys{"1001"}));
    // "notify:next" is a textual start of "notify:nextday", but the character after it is 'd' and
    // not ':', so the row does not match.
    EXPECT_TRUE(MessageTemplate::Lis("notify", "next").empty()) << "whole key parts only";

    auto copy = MessageTemplate::Lis();
    copy.clear();
    EXPECT_EQ(MessageTemplate::Lis().size(), 7u) << "Lis hands out a new list";
}

// Faults in a table's structure are logged as errors, while a cell that does not parse is only a
// warning. The usable rows must survive in both situations.
TEST_F(TableFormat, DataErrorsAreLoggedAndTheRestOfTheTableLoads) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> rows;  // key and ClipPath, in table order
        const char* logged;
    };
    // Rows puts the row separator between its items, so a final "" leaves two pieces with the
    // second empty, hence "row 2 of 2". Empty rows count in that numbering but add no row object.
    const Case cases[] = {
        {"short row keeps its cells, the missing ones empty",
         Rows({Cells({"a", "clipA", "0.5", "1", "true"}), Cells({"b", "clipB"}),
               Cells({"c", "clipC", "", "", ""})}),
         {{"a", "clipA"}, {"b", "clipB"}, {"c", "clipC"}},
         "SoundTemplate row 'b': 1 cells after the key of 4"},
        {"duplicate key keeps the first row",
         Rows({Row("a", 4, {{1, "first"}}), Row("a", 4, {{1, "second"}}), Row("b", 4, {{1, "clipB"}})}),
         {{"a", "first"}, {"b", "clipB"}},
         "SoundTemplate: key 'a' occurs again"},
        {"trailing separator",
         Rows({Row("a", 4, {{1, "clipA"}}), ""}),
         {{"a", "clipA"}},
         "row 2 of 2 is empty"},
        {"empty row in the middle",
         Rows({Row("a", 4, {{1, "clipA"}}), "", Row("b", 4, {{1, "clipB"}})}),
         {{"a", "clipA"}, {"b", "clipB"}},
         "row 2 of 3 is empty"},
        {"empty text", "", {}, "SoundTemplate: the table text is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the restart SoundTemplate would keep the rows parsed in the first case.
        Restart();
        // The capture lives for the whole test, so a message left from an earlier case could
        // satisfy this one's check.
        log.Clear();
        Put("SoundTemplate", c.text);
        std::vector<std::pair<std::string, std::string>> rows;
        for (SoundTemplate* r : SoundTemplate::Lis())
            rows.emplace_back(r->key, r->ClipPath);
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    }
    // The last case loaded an empty text, so the 'b' of earlier cases must be gone.
    EXPECT_EQ(SoundTemplate::Tem("b"), nullptr);
}

}  // namespace
