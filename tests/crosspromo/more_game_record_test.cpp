// The ad record's one strict reader: every key by its kind, names in any case, and the media file
// names held to the media folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "crosspromo/more_game_record.h"
#include "support/ad_record_builder.h"
#include "support/temp_dir.h"

using engine::VideoAspectRatio;
using testsupport::AdRecordBuilder;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture for each test, so each has its own temporary folder. The media
// folder is only a path at first: reading a record needs no such folder, and the one test that
// wants files in it creates it.
class AdRecord : public ::testing::Test {
public:
    testsupport::TempDir dir;
    fs::path folder = dir / "MoreGame";

    std::optional<MoreGameRecord> Read(const Json& record, std::string& error) {
        return MoreGameRecord::Read(record, folder, error);
    }
};

// One change to an otherwise readable record, and what must come of it. Exactly one of check and
// error is in use: a case with an error leaves check empty, while a readable case must set it,
// since calling an empty std::function throws.
struct Case {
    const char* name;
    std::function<void(AdRecordBuilder&)> change;
    // For a readable record: what it reads as. Otherwise what the error must name.
    std::function<void(const MoreGameRecord&)> check;
    // A part of the message is enough, as it is searched for and not compared whole. Left empty,
    // it marks the record as one that must be read.
    std::string error;
};

// Each case starts from a fresh builder, so no change leaks into the next one. A readable case
// that fails to read ends the whole table, because ASSERT returns from this function; a mismatch
// in the other expectations lets the remaining cases run.
void RunCases(AdRecord& test, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        AdRecordBuilder record("https://cdn.example.org/m/");
        c.change(record);
        std::string error;
        std::optional<MoreGameRecord> read = test.Read(record, error);
        if (c.error.empty()) {
            // This has to stop the run rather than just note the failure, since the next line
            // dereferences the record.
            ASSERT_TRUE(read) << c.name << ": " << error;
            c.check(*read);
        } else {
            EXPECT_FALSE(read) << c.name << " was read";
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": the error was: " << error;
        }
    }
}

// Case is ignored but nothing else is: a trailing space or a number written as text matches no
// name. The error quotes the value as it was sent, which is why the cases look for 'Banner' and
// 'Cover' in their own spelling.
TEST_F(AdRecord, NamesOfEnumerationsAndFitModesInAnyCase) {
    RunCases(*this,
             {
                 {"format in lower case", [](auto& r) { r.Format("rewardvideo"); },
                  [](auto& m) { EXPECT_EQ(m.adFormat, MoreGameFormat::RewardVideo); }, ""},
                 {"format in upper case", [](auto& r) { r.Format("INTERSTITIAL"); },
                  [](auto& m) { EXPECT_EQ(m.adFormat, MoreGameFormat::Interstitial); }, ""},
                 {"format that is no member",
                  [](auto& r) { r.Format("Banner"); },
                  {},
                  "\"adFormat\": 'Banner' is no MoreGameFormat"},
                 {"format with a space", [](auto& r) { r.Format("Splash "); }, {}, "is no MoreGameFormat"},
                 {"format given as a number", [](auto& r) { r.Format("1"); }, {}, "is no MoreGameFormat"},
                 {"target in mixed case", [](auto& r) { r.Set({"targetType"}, "downloadable_APP"); },
                  [](auto& m) { EXPECT_EQ(m.targetType, MoreGameTargetType::Downloadable_App); }, ""},
                 {"target that is no member",
                  [](auto& r) { r.Set({"targetType"}, "Store"); },
                  {},
                  "\"targetType\": 'Store' is no MoreGameTargetType"},
                 {"fit mode in lower case",
                  [](auto& r) {
                      // The builder's plain record has no adFormatInfo, as the last case of this
                      // table shows, so setting a key below it also brings the part itself into
                      // being.
                      r.Set({"adFormatInfo", "aspectRatio"}, "fitoutside");
                  },
                  [](auto& m) { EXPECT_EQ(m.adFormatInfo->aspectRatio, VideoAspectRatio::FitOutside); }, ""},
                 {"fit mode in upper case",
                  [](auto& r) {
                      r.Set({"adFormatInfo", "aspectRatio"}, "STRETCH");
                  },
                  [](auto& m) { EXPECT_EQ(m.adFormatInfo->aspectRatio, VideoAspectRatio::Stretch); }, ""},
                 {"no fit mode",
                  [](auto& r) {
                      // Some other key is set so that the format info exists while its fit mode is
                      // absent; that is what makes the default, FitInside, visible.
                      r.Set({"adFormatInfo", "duration"}, 1);
                  },
                  [](auto& m) { EXPECT_EQ(m.adFormatInfo->aspectRatio, VideoAspectRatio::FitInside); }, ""},
                 {"fit mode that is none",
                  [](auto& r) {
                      r.Set({"adFormatInfo", "aspectRatio"}, "Cover");
                  },
                  {},
                  "\"adFormatInfo.aspectRatio\": 'Cover' is no fit mode"},
                 {"fit mode as its number",
                  [](auto& r) {
                      // The kind is checked before the name, so a number is refused as an integer
                      // and never looked up as a fit mode.
                      r.Set({"adFormatInfo", "aspectRatio"}, 3);
                  },
                  {},
                  "\"adFormatInfo.aspectRatio\": expected a string, found integer"},
                 {"no format info", [](auto&) {}, [](auto& m) { EXPECT_FALSE(m.adFormatInfo); }, ""},
             });
}

// Three rules of differing strictness meet here. Durations and delays take only a JSON integer
// within 32 bits, ids take an integer or its decimal text within 64 bits, and the star takes any
// finite number or its text.
TEST_F(AdRecord, IntegersIdsAndNumbersByTheirKind) {
    // The value is captured by copy because the returned change runs later, after this call has
    // ended. The id cases sit on both sides of the limit: 9223372036854775807 is read and
    // 9223372036854775808 refused. The plain number 18446744073709551615 fits only an unsigned
    // 64-bit integer, so it must be refused rather than wrap to -1.
    const auto site = [](Json v) { return [v](AdRecordBuilder& r) { r.Set({"siteId"}, v); }; };
    const auto siteIs = [](int64_t id) { return [id](const MoreGameRecord& m) { EXPECT_EQ(m.siteId, id); }; };
    // The ending is given its background first. Without one the record would be refused for the
    // missing background, as the last case shows, and the star would not be what is tested.
    const auto star = [](Json v) {
        return [v](AdRecordBuilder& r) { r.Ending("e1").Set({"material", "ending", "star"}, v); };
    };
    RunCases(
        *this,
        {
            {"duration 5",
             [](auto& r) {
                 r.Set({"adFormatInfo", "duration"}, 5);
             },
             [](auto& m) { EXPECT_EQ(m.adFormatInfo->duration, 5); }, ""},
            {"duration 5.0",
             [](auto& r) {
                 // The JSON library keeps 5.0 as a float, and the reader goes by that kind: a
                 // whole value does not make it an integer.
                 r.Set({"adFormatInfo", "duration"}, 5.0);
             },
             {},
             "\"adFormatInfo.duration\": expected an integer, found float"},
            {"duration as text",
             [](auto& r) {
                 r.Set({"adFormatInfo", "duration"}, "5");
             },
             {},
             "\"adFormatInfo.duration\": expected an integer, found string"},
            {"delay past 32 bits",
             [](auto& r) {
                 // The largest 32-bit value is 2147483647, so 3000000000 does not fit. Narrowed
                 // without a check it would typically turn into -1294967296, a delay nobody sent.
                 r.Set({"adFormatInfo", "cardDelay"}, 3000000000LL);
             },
             {},
             "\"adFormatInfo.cardDelay\": expected a 32-bit integer, found an integer out of range"},
            {"negative delay below 32 bits",
             [](auto& r) {
                 // The lower end is -2147483648, so the range has to be checked on both sides.
                 r.Set({"adFormatInfo", "closableDelay"}, -3000000000LL);
             },
             {},
             "out of range"},
            {"negative closable delay",
             [](auto& r) {
                 // Only the kind and the range are checked, not the sense: a negative delay that
                 // fits is passed on as it is, and code that uses closableDelay has to expect it.
                 r.Set({"adFormatInfo", "closableDelay"}, -1);
             },
             [](auto& m) { EXPECT_EQ(m.adFormatInfo->closableDelay, -1); }, ""},
            {"null duration keeps the default",
             [](auto& r) {
                 // For this optional key null counts as absent and leaves 0. The required siteId
                 // differs: there null is an error of its own, worded apart from a missing key.
                 r.Set({"adFormatInfo", "duration"}, nullptr);
             },
             [](auto& m) { EXPECT_EQ(m.adFormatInfo->duration, 0); }, ""},
            {"tip as a number",
             [](auto& r) {
                 r.Set({"adFormatInfo", "skipTips"}, 3);
             },
             {},
             "\"adFormatInfo.skipTips\": expected a string, found integer"},
            {"creative type",
             [](auto& r) {
                 // This enumeration is read from its number, unlike the ad format, the target and
                 // the fit mode, which are read from their names.
                 r.Set({"adFormatInfo", "creativeType"}, 1);
             },
             [](auto& m) {
                 EXPECT_EQ(m.adFormatInfo->creativeType, MoreGameAdFormatInfo::CreativeType::mintegral);
             },
             ""},
            {"site id as number", site(42), siteIs(42), ""},
            {"site id as text", site("9223372036854775807"), siteIs(INT64_MAX), ""},
            {"negative site id as text", site("-9223372036854775808"), siteIs(INT64_MIN), ""},
            {"site id text past 64 bits",
             site("9223372036854775808"),
             {},
             "\"siteId\": expected a 64-bit id, found a text out of range"},
            {"site id number past 64 bits",
             site(18446744073709551615ULL),
             {},
             "\"siteId\": expected a 64-bit id, found an integer out of range"},
            {"site id as a fraction", site(4.0), {}, "\"siteId\": expected a 64-bit id, found float"},
            {"site id text that is no number",
             site("4x"),
             {},
             "\"siteId\": expected a 64-bit id, found the text '4x'"},
            {"site id text with a plus", site("+4"), {}, "found the text '+4'"},
            {"site id as bool", site(true), {}, "\"siteId\": expected a 64-bit id, found bool"},
            {"site id null", site(nullptr), {}, "\"siteId\": expected a value, found null"},
            {"no site id", [](auto& r) { r.Remove({"siteId"}); }, {}, "\"siteId\": missing"},
            {"ad id as text",
             [](auto& r) {
                 // The ad id follows the same rule as the site id, so text made of digits is as
                 // good as a number.
                 r.Set({"material", "adId"}, "77");
             },
             [](auto& m) { EXPECT_EQ(m.material.adId, 77); }, ""},
            {"ad id as an object",
             [](auto& r) {
                 r.Set({"material", "adId"}, Json::object());
             },
             {},
             "\"material.adId\": expected a 64-bit id, found object"},
            {"ending without star", [](auto& r) { r.Ending("e1"); },
             [](auto& m) {
                 // Star and comments may be left out of an ending: the star then reads as 0 and
                 // the comments stay unset. Only the background is required.
                 EXPECT_EQ(m.material.endingStar, 0);
                 EXPECT_TRUE(m.material.endingBackground);
                 EXPECT_FALSE(m.material.endingComments);
             },
             ""},
            {"star as number", star(4), [](auto& m) { EXPECT_EQ(m.material.endingStar, 4); }, ""},
            {"star as numeric text", star("4.5"), [](auto& m) { EXPECT_EQ(m.material.endingStar, 4.5); }, ""},
            {"star NaN", star("NaN"), {}, "\"material.ending.star\": expected a finite number"},
            {"star infinite", star("inf"), {}, "\"material.ending.star\": expected a finite number"},
            {"star past a double", star("1e999"), {}, "\"material.ending.star\""},
            {"star as words",
             star("four"),
             {},
             "\"material.ending.star\": expected a number, found the text 'four'"},
            {"star as bool", star(true), {}, "\"material.ending.star\": expected a number, found bool"},
            {"ending without background",
             [](auto& r) {
                 // The star itself is good here, so the missing background is the one thing the
                 // reader can object to.
                 r.Set({"material", "ending", "star"}, 3);
             },
             {},
             "\"material.ending.background\": missing"},
        });
}

// Texts meant for display and the app id also accept a number, which becomes its digits. Hashes
// are held to strings, like the tip in the table of numbers above.
TEST_F(AdRecord, TextsAndParts) {
    RunCases(*this, {
                        {"title as a number reads as its digits",
                         [](auto& r) {
                             r.Set({"material", "title"}, 12);
                         },
                         [](auto& m) { EXPECT_EQ(m.material.title, "12"); }, ""},
                        {"app id as a number", [](auto& r) { r.Set({"appId"}, 1234567); },
                         [](auto& m) { EXPECT_EQ(m.appid, "1234567"); }, ""},
                        {"no app id", [](auto&) {}, [](auto& m) { EXPECT_EQ(m.appid, ""); }, ""},
                        {"title as an object",
                         [](auto& r) {
                             r.Set({"material", "title"}, Json::object());
                         },
                         {},
                         "\"material.title\": expected a text or a number, found object"},
                        {"no description",
                         [](auto& r) {
                             // The description must be present, whereas an absent app id simply
                             // reads as an empty text.
                             r.Remove({"material", "description"});
                         },
                         {},
                         "\"material.description\": missing"},
                        {"no material", [](auto& r) { r.Remove({"material"}); }, {}, "\"material\": missing"},
                        {"material as a list",
                         [](auto& r) { r.Set({"material"}, Json::array()); },
                         {},
                         "\"material\": expected an object, found list"},
                        {"button texts",
                         [](auto& r) {
                             r.Set({"material", "buttonText"},
                                   {{"initial", "Get"}, {"downloading", "..."}, {"completed", "Open"}});
                         },
                         [](auto& m) { EXPECT_EQ(m.material.buttonTextCompleted, "Open"); }, ""},
                        {"a button text missing",
                         [](auto& r) {
                             // With only two of the three texts the whole record is refused; the
                             // gap is not filled with a default.
                             r.Set({"material", "buttonText"}, {{"initial", "Get"}, {"downloading", "..."}});
                         },
                         {},
                         "\"material.buttonText.completed\": missing"},
                        {"empty video hash: no video",
                         [](auto& r) {
                             // Order matters: Video fills in both address and hash, and the hash
                             // is then emptied over it. The image added last shows that reading
                             // goes on past the absent video.
                             r.Video("v1").Set({"material", "videoHash"}, "").Image("i1");
                         },
                         [](auto& m) {
                             EXPECT_FALSE(m.material.video);
                             EXPECT_EQ(m.material.images.size(), 1u);
                         },
                         ""},
                        {"video hash without address",
                         [](auto& r) {
                             // A hash that is not empty announces a video, and from then on the
                             // address is required. With an empty hash, as in the case before, the
                             // address alone means nothing.
                             r.Set({"material", "videoHash"}, "v1");
                         },
                         {},
                         "\"material.videoUrl\": missing"},
                        {"an image that is no object",
                         [](auto& r) {
                             // The braces make a list holding one string, so the list itself is
                             // accepted and the error points at its entry by index, images[0].
                             r.Set({"material", "images"}, {"a.png"});
                         },
                         {},
                         "\"material.images[0]\": expected an object, found string"},
                        {"images that are no list",
                         [](auto& r) {
                             r.Set({"material", "images"}, "a.png");
                         },
                         {},
                         "\"material.images\": expected a list, found string"},
                        {"icon hash as a number",
                         [](auto& r) {
                             // The icon is made complete first, so that only the kind of its hash
                             // is wrong. A title of 12 would be accepted as text, but a hash of 5
                             // is not.
                             r.Icon("c1").Set({"material", "icon", "hash"}, 5);
                         },
                         {},
                         "\"material.icon.hash\": expected a string, found integer"},
                    });
    // The table always starts from a builder's object, so a record that is a list has to be read
    // directly. With no key to name, the error speaks of the record.
    std::string error;
    EXPECT_FALSE(Read(Json::array(), error));
    EXPECT_NE(error.find("the record: expected an object, found list"), std::string::npos) << error;
}

// A file's name is its hash plus the extension of its address. The two halves differ in
// strictness: a bad hash refuses the record, while an unusable extension is only dropped. So 129
// letters of hash are an error, but an extension of 11 letters, one past the limit, leaves just
// h8.
TEST_F(AdRecord, MediaNamesStayPlainFileNamesInTheMediaFolder) {
    // Query and fragment are cut off before the extension is looked for: from
    // clip.mp4?sig=a.b/c.exe remains clip.mp4, and so h1.mp4 rather than h1.exe. A dot counts only
    // in the last part of the path, which is why v1.2/clip and a bare host give no extension.
    struct PathCase {
        const char* name;
        std::string hash;
        std::string url;
        std::string file;  // "" when the record is unreadable
    } cases[] = {
        {"plain", "abc_12-Z", "https://cdn.example.org/m/clip.mp4", "abc_12-Z.mp4"},
        {"parent folder", "../x", "https://cdn.example.org/m/clip.mp4", ""},
        {"a folder in the hash", "a/b", "https://cdn.example.org/m/clip.mp4", ""},
        {"encoded dots", "%2e%2e", "https://cdn.example.org/m/clip.mp4", ""},
        {"empty hash", "", "https://cdn.example.org/m/clip.mp4", ""},
        {"dot hash", ".", "https://cdn.example.org/m/clip.mp4", ""},
        {"hash past 128", std::string(129, 'a'), "https://cdn.example.org/m/clip.mp4", ""},
        {"query dropped", "h1", "https://cdn.example.org/m/clip.mp4?sig=a.b/c.exe", "h1.mp4"},
        {"fragment dropped", "h2", "https://cdn.example.org/m/clip.webm#t=1.5", "h2.webm"},
        {"trailing dot", "h3", "https://cdn.example.org/m/clip.", "h3"},
        {"no dot", "h4", "https://cdn.example.org/m/clip", "h4"},
        {"dot only in the query", "h5", "https://cdn.example.org/m/clip?f=a.mp4", "h5"},
        {"dot only in the host", "h6", "https://cdn.example.org", "h6"},
        {"dot in a folder", "h7", "https://cdn.example.org/v1.2/clip", "h7"},
        {"extension past 10", "h8", "https://cdn.example.org/m/clip.abcdefghijk", "h8"},
        {"extension with a sign", "h9", "https://cdn.example.org/m/clip.p%6eg", "h9"},
    };
    for (const PathCase& c : cases) {
        // Each file kind goes through the same rule.
        const std::function<void(AdRecordBuilder&)> kinds[] = {
            [&](AdRecordBuilder& r) {
                // A video lies flat in the material as two keys, while the other kinds are objects
                // of their own with url and hash.
                r.Set({"material", "videoUrl"}, c.url).Set({"material", "videoHash"}, c.hash);
            },
            [&](AdRecordBuilder& r) {
                // The outer braces are the list, the next ones its single image, and the inner
                // pairs that image's keys.
                r.Set({"material", "images"}, {{{"url", c.url}, {"hash", c.hash}}});
            },
            [&](AdRecordBuilder& r) {
                r.Set({"material", "icon"}, {{"url", c.url}, {"hash", c.hash}});
            },
            [&](AdRecordBuilder& r) {
                // Setting the background also creates the ending around it, and with a background
                // alone the ending is complete.
                r.Set({"material", "ending", "background"}, {{"url", c.url}, {"hash", c.hash}});
            },
        };
        // The check for an empty hash below knows the video by its index 0, so the video's entry
        // has to stay first among the kinds.
        for (size_t k = 0; k < std::size(kinds); ++k) {
            AdRecordBuilder record;
            kinds[k](record);
            std::string error;
            std::optional<MoreGameRecord> read = Read(record, error);
            // An empty video hash means no video rather than a bad name.
            if (c.hash.empty() && k == 0) {
                ASSERT_TRUE(read) << c.name << ": " << error;
                EXPECT_FALSE(read->material.video) << c.name;
                continue;
            }
            if (c.file.empty()) {
                EXPECT_FALSE(read) << c.name << " (kind " << k << ")";
                EXPECT_NE(error.find("is not a file name"), std::string::npos) << c.name << ": " << error;
                continue;
            }
            ASSERT_TRUE(read) << c.name << " (kind " << k << "): " << error;
            // The media folder was never created, so no file can be present, and the record names
            // just one. The missing file returned is therefore the one this kind has just set.
            const FileRes* res = read->material.GetMissingRes();
            ASSERT_TRUE(res) << c.name;
            EXPECT_EQ(res->diskPath, folder / c.file) << c.name << " (kind " << k << ")";
            // The address is kept whole, query and fragment included; they are cut only for
            // working out the file's extension.
            EXPECT_EQ(res->url, c.url) << c.name;
        }
    }
}

// Hash and extension together decide the path, so a .png and a .jpg of one hash do not overwrite
// each other. An exact repeat shares its path but still keeps its own entry, hence three images
// and two files.
TEST_F(AdRecord, OneHashWithTwoExtensionsIsTwoFiles) {
    std::string error;
    auto read = Read(AdRecordBuilder("https://cdn.example.org/m/")
                         .Image("same", ".png")
                         .Image("same", ".jpg")
                         .Image("same", ".png"),
                     error);
    ASSERT_TRUE(read) << error;
    const auto& images = read->material.images;
    ASSERT_EQ(images.size(), 3u);
    EXPECT_NE(images[0].diskPath, images[1].diskPath);
    EXPECT_EQ(images[0].diskPath, images[2].diskPath);
}

TEST_F(AdRecord, MissingFilesComeInTheirOrderAndOnlyRegularFilesCount) {
    std::string error;
    // The parts are added in an order unlike the expected one, so the result shows the order
    // GetMissingRes itself keeps: video, images as listed, ending background, icon.
    auto read = Read(AdRecordBuilder("https://cdn.example.org/m/")
                         .Icon("c1")
                         .Ending("e1")
                         .Image("i1")
                         .Image("i2")
                         .Video("v1"),
                     error);
    ASSERT_TRUE(read) << error;
    fs::create_directories(folder);
    const MoreGameMaterial& m = read->material;
    std::vector<std::string> order;
    // Each round creates the file just reported, so the next call has to move on to another. Once
    // all five are there it returns null and the loop ends.
    while (const FileRes* res = m.GetMissingRes()) {
        order.push_back(res->diskPath.filename().string());
        if (order.size() == 1) {
            // A folder under the file's name is not the file.
            fs::create_directories(res->diskPath);
            // The same pointer must come back, which shows that the folder did not make the search
            // pass over this file.
            ASSERT_EQ(m.GetMissingRes(), res);
            // The folder has to go before the file can be written, since a file cannot be opened
            // for writing under a directory's name.
            fs::remove(res->diskPath);
        }
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before the next search.
        std::ofstream(res->diskPath) << "x";
        // Five files are expected. If a written file were still reported as missing, the loop
        // would never end; this stops it at the tenth.
        ASSERT_LT(order.size(), 10u);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"v1.mp4", "i1.png", "i2.png", "e1.jpg", "c1.png"}));
}

}  // namespace
