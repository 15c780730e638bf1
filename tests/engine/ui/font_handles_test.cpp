// The handles a font keeps open: a rich text of hundreds of sizes keeps no more than the font's cache
// holds, with files to spare, and measures every size as a font that opened it alone would; a face that could
// not open for want of files opens again once there are some. Each test puts the process's limit back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/utf8.h"

using namespace engine;

namespace {

// A soft limit on open files that leaves `room` more than are open now; the old one back at the end.
class OpenFileLimit {
public:
    explicit OpenFileLimit(size_t room) {
        if (getrlimit(RLIMIT_NOFILE, &old_) != 0) return;
        size_t open = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++open;
        rlimit low = old_;
        low.rlim_cur = rlim_t(open + room);
        set_ = low.rlim_cur < old_.rlim_cur && setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~OpenFileLimit() {
        if (set_) setrlimit(RLIMIT_NOFILE, &old_);
    }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;
    bool set() const { return set_; }

private:
    rlimit old_{};
    bool set_ = false;
};

// A font of its own on the default faces: what another test measured stays out of it.
Font& FreshFont(const std::string& name) {
    Fonts::Get().Register(name, Fonts::Get().Find(Fonts::kDefault).faces());
    return Fonts::Get().Find(name);
}

// Latin, Farsi, Chinese and a symbol only the last face has: every face of the chain.
const std::string kSample = "Level 3 \uFEB3\uFEFC\uFEE1 \u7B2C\u4E00\u5173 \u2658";

std::vector<float> Measures(Font& font, const std::string& text, int size) {
    TextLayoutSettings settings;
    settings.fontSize = size;
    const TextLayout layout = LayoutText(text, font, settings);
    std::vector<float> out{layout.width, layout.height};
    for (const TextLine& line : layout.lines)
        for (const TextRun& run : line.runs)
            out.push_back(run.width);
    return out;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

TEST(FontHandles, ARichTextOfHundredsOfSizesKeepsAFewOpenAndEveryFaceUsable) {
    Font& font = FreshFont("ManySizes");
    const size_t faces = font.faces().size();
    ASSERT_EQ(font.usableFaceCount(), faces);
    std::set<int> used;
    for (char32_t cp : utf8::Decode(kSample))
        used.insert(font.FaceFor(cp));
    ASSERT_EQ(used.size(), faces);
    const std::vector<float> before = Measures(font, kSample, 32);
    ASSERT_GT(before.size(), 2u);
    // 300 sizes in 15 KB, as a remote string may hold: all opened at once, these faces took some 680 MB
    // and every file the process may open.
    std::string rich;
    for (int size = 10; size < 310; ++size)
        rich += (rich.empty() ? "<size=" : "\n<size=") + std::to_string(size) + ">" + kSample + "</size>";
    // The cache holds the count, not the file limit: each face's handle at the lookup size, and the
    // most recent others. The limit leaves room for twice that, so a font that kept every handle would
    // pass the bound long before it ran out of files and had to close them all.
    const size_t bound = faces + Font::kOpenHandles;
    LogCapture logs;
    const size_t heap = HeapInUse();
    {
        OpenFileLimit limit(2 * bound);
        ASSERT_TRUE(limit.set());
        EXPECT_EQ(LayoutText(rich, font, TextLayoutSettings{}).lines.size(), 300u);
        EXPECT_LE(font.openHandleCount(), bound);
        // Size by size, the bound holds all along, not only once the text is done: a hundred sizes
        // are some 400 handles, past the bound and the limit both.
        size_t most = 0;
        for (int size = 10; size < 110; ++size) {
            Measures(font, kSample, size);
            most = std::max(most, font.openHandleCount());
        }
        EXPECT_LE(most, bound);
        EXPECT_EQ(font.usableFaceCount(), faces);
        EXPECT_EQ(Measures(font, kSample, 32), before);
    }
    const size_t after = HeapInUse();
    // The few kept open take some 40 MB.
    EXPECT_LT(after > heap ? after - heap : 0, size_t{96} << 20);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 0u);
    // Sizes dropped and opened again measure as they did.
    EXPECT_EQ(Measures(font, kSample, 10), Measures(FreshFont("OneSize"), kSample, 10));
}

// Out of files, a text is measured by the rough rule and the font says so; with files back, it measures
// as a font that never went without, whether its faces had opened before or not.
TEST(FontHandles, AFaceThatCouldNotOpenForWantOfFilesOpensOnceThereAreSome) {
    const std::vector<float> wanted = Measures(FreshFont("Fed"), kSample, 40);
    for (bool openedBefore : {false, true}) {
        SCOPED_TRACE(openedBefore ? "opened before" : "never opened");
        Font& font = FreshFont(openedBefore ? "StarvedLate" : "StarvedEarly");
        if (openedBefore) {
            ASSERT_EQ(font.usableFaceCount(), font.faces().size());
        }
        LogCapture logs;
        {
            OpenFileLimit limit(16);
            ASSERT_TRUE(limit.set());
            std::vector<int> held;
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                held.push_back(fd);
            EXPECT_EQ(errno, EMFILE);
            EXPECT_NE(Measures(font, kSample, 40), wanted);
            for (int fd : held)
                close(fd);
        }
        EXPECT_TRUE(logs.Contains(LogLevel::Error, "tried again later"));
        EXPECT_EQ(font.usableFaceCount(), font.faces().size());
        EXPECT_EQ(Measures(font, kSample, 40), wanted);
    }
}

}  // namespace
