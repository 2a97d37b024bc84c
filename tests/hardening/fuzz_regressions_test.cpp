// Inputs the fuzz harnesses found, kept as ordinary tests: each checks what its harness checks. The files are in
// tests/hardening/data, named after what broke.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/rules/lurd.h"
#include "platform/audio/audio_clip.h"
#include "platform/base/files.h"
#include "platform/gfx/image.h"

namespace sq {
namespace {

std::string Data(const std::string& name) {
    const auto path = std::filesystem::path(SQUISH_SOURCE_DIR) / "tests/hardening/data" / name;
    std::string error;
    auto text = ReadTextFile(path, &error);
    // An EXPECT and not an ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns a string. The caller stops on the empty text returned after a failure.
    EXPECT_TRUE(text.has_value()) << error;
    return text.value_or("");
}

// Empty when the property holds, else what went wrong.
using Property = std::function<std::string(const std::string& bytes)>;

std::string LevelTextRoundTrip(const std::string& bytes) {
    LoadResult r = ParseTextLevels(bytes, "fuzz.sok");
    // Refusing the input is a valid outcome; only text that the reader accepts has to survive
    // being written and read again.
    if (!r.ok()) return "";
    const std::string written = WriteTextLevels(*r.set, "fuzz");
    LoadResult again = ParseTextLevels(written, "again.sok");
    if (!again.ok()) return "written text does not read back: " + again.errors.front() + "\n" + written;
    // Compared before the loop below, which uses one index for both lists and would otherwise read
    // past the end of the shorter one.
    if (again.set->levels.size() != r.set->levels.size())
        return "read " + std::to_string(r.set->levels.size()) + " levels, wrote text that reads as " +
               std::to_string(again.set->levels.size()) + ":\n" + written;
    // Only the boards are compared, so a title that changes on the way does not count as a
    // failure.
    for (size_t i = 0; i < r.set->levels.size(); ++i)
        if (BoardText(r.set->levels[i].entities) != BoardText(again.set->levels[i].entities))
            return "level " + std::to_string(i + 1) + " changed on the way through the writer";
    return "";
}

std::string LurdRoundTrip(const std::string& bytes) {
    LurdParseResult r = ParseLurd(bytes);
    if (!r.ok()) return "";
    const std::string formatted = FormatLurd(r.steps, true);
    LurdParseResult again = ParseLurd(formatted);
    if (!again.ok()) return "formatted text does not read back: " + again.error;
    // The steps are compared and not the text, because the same moves can be spelt in more than
    // one way, such as "rr" and "2r".
    if (again.steps != r.steps) return "formatted text reads as other steps";
    return "";
}

std::string ClipSamplesFinite(const std::string& bytes) {
    std::string error;
    auto clip = AudioClip::Decode("fuzz", bytes, &error);
    // Damaged sound may be refused, but the refusal has to come with a message.
    if (!clip) return error.empty() ? "refused without a reason" : "";
    const std::vector<float> s = clip->Samples();  // long clips at another rate are streamed
    // The finite check is needed beside the limit, as any comparison with NaN is false and would
    // let it through. The limit of 1.5 leaves some room above full scale.
    for (size_t i = 0; i < s.size(); ++i)
        if (!std::isfinite(s[i]) || std::abs(s[i]) > 1.5f)
            return "sample " + std::to_string(i) + " is " + std::to_string(s[i]);
    return "";
}

std::string LevelsJsonRoundTrip(const std::string& bytes) {
    LoadResult r = ParseLevelsJson(bytes, "fuzz.json");
    if (!r.ok()) return "";
    const std::string written = WriteLevelsJson(*r.set);
    LoadResult again = ParseLevelsJson(written, "again.json");
    // A number the writer could not express shows up here, as text that its own reader refuses.
    // Beyond that, only the level count is compared.
    if (!again.ok()) return "written text does not read back: " + again.errors.front() + "\n" + written;
    return again.set->levels.size() == r.set->levels.size() ? "" : "level count changed";
}

// A damaged PNG is refused from its chunk sizes, before the decoder allocates what they claim.
std::string PngRefusedUpFront(const std::string& bytes) {
    std::string error;
    auto image = DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    // Unlike the other properties, this one expects a refusal, so an image that decodes is the
    // failure. The word "needs" in the message tells the size check apart from errors raised later
    // in decoding.
    if (image) return "decoded a " + std::to_string(image->width) + " x " + std::to_string(image->height) + " image";
    return error.find("needs") != std::string::npos ? "" : "refused for another reason: " + error;
}

// One found input with the property it has to keep. The text in broke is printed on failure, so
// the reader learns at once which behaviour has come back.
struct FoundCase {
    const char* file;
    const char* broke;  // what the input broke before the fix
    Property property;
};

TEST(FuzzRegressions, FoundInputsKeepTheirHarnessProperty) {
    const FoundCase cases[] = {
        {"level_text_title_bytes.txt",
         "WriteTextLevels wrote a blank row between two islands of tiles, which split the board in two on reading",
         LevelTextRoundTrip},
        {"lurd_merged_runs.txt",
         "FormatLurd merged runs into counts above the reader's limit, so a solution it wrote did not read back",
         LurdRoundTrip},
        {"wav_float_huge.wav", "huge float samples overflowed the resampler into inf", ClipSamplesFinite},
        {"levels_json_float_overflow.json",
         "a distanceMultiplier beyond the float range read as inf, which the writer wrote as null", LevelsJsonRoundTrip},
        {"png_huge_header.png", "an IDAT chunk claiming 2 GB made the decoder allocate it", PngRefusedUpFront},
    };
    for (const FoundCase& c : cases) {
        const std::string bytes = Data(c.file);
        // Without this stop, a missing file would hand over empty text, which a round trip can
        // pass simply because the reader refuses it.
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(c.property(bytes), "") << c.file << " (" << c.broke << ")";
    }
}

// The reader's limits, at and just past them: a long solution reads, a longer one is refused with a message, and
// nothing in between makes the reader build a huge list.
TEST(FuzzRegressions, LurdLimitsRefuseHugeRunsWithAMessage) {
    struct Case {
        std::string text;
        bool ok;
        const char* errorHas;
    };
    std::string tenRuns;
    // Ten runs of 100000 make exactly 1000000 moves, each run and the total being right at its
    // limit. The extra "l" in the last case makes 1000001 and has to be refused.
    for (int i = 0; i < 10; ++i) tenRuns += "100000r";
    // The 26-digit count does not fit in 64 bits, so it must be refused while its digits are read;
    // a count that wrapped round could look small enough to accept.
    const Case cases[] = {
        {"100000r", true, ""},
        {"100001r", false, "run-length count above 100000 at position 1"},
        {"999999999r", false, "run-length count above"},
        {"99999999999999999999999999r", false, "run-length count above"},
        {tenRuns, true, ""},
        {tenRuns + "l", false, "more than 1000000 moves"},
    };
    for (const Case& c : cases) {
        LurdParseResult r = ParseLurd(c.text);
        const std::string shown = c.text.size() > 30 ? c.text.substr(0, 30) + "..." : c.text;
        EXPECT_EQ(r.ok(), c.ok) << shown << ": " << r.error;
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << shown << ": got \"" << r.error << "\"";
            // A refusal must not hand back the part read so far, which in the last case would be a
            // million steps.
            EXPECT_TRUE(r.steps.empty()) << shown;
        } else {
            // Accepted text must also survive the writer: the million equal moves have to be
            // written as several runs, since a single count of 1000000 would be over the reader's
            // limit.
            EXPECT_EQ(LurdRoundTrip(c.text), "") << shown;
        }
    }
}

}  // namespace
}  // namespace sq
