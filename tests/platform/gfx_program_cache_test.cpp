// Programs kept as the driver's binaries: the next link takes the binary and draws the same; a kept file that is
// cut short, damaged, refused by the driver or made from other texts is compiled again and replaced.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "platform/gfx/image.h"
#include "platform/gfx/program_cache.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx_test_context.h"

namespace sq {
namespace {

namespace fs = std::filesystem;
using gl::LinkedFrom;

const char* kVert =
    "#version 300 es\nvoid main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));"
    " gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
std::string Frag(const char* colour) {
    return std::string("#version 300 es\nprecision mediump float;\nout vec4 o_Color;\nvoid main() { o_Color = vec4(") +
           colour + "); }\n";
}
const std::string kGreen = Frag("0.2, 0.6, 0.4, 1.0");

std::vector<char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

class GfxProgramCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("program-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        gl::SetProgramCacheFolder(folder);
    }
    void TearDown() override {
        gl::SetProgramCacheFolder({});  // the other tests in this process keep none
        fs::remove_all(folder);
    }

    // Links, draws one full-screen triangle with the program and returns how it was linked and the centre pixel.
    LinkedFrom LinkAndDraw(const std::string& fragment, uint32_t* centre, std::string* error = nullptr) {
        std::string why;
        uint32_t program = 0;
        const LinkedFrom from = gl::LinkProgram({"probe", "probe.vert", "probe.frag", kVert, fragment}, &program, &why);
        if (error) *error = why;
        if (!program) return from;
        auto target = RenderTarget::Create(8, 8, 0, &why);
        EXPECT_TRUE(target) << why;
        if (!target) return from;
        target->Bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glUseProgram(0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        const Image img = target->ReadPixels();
        std::memcpy(centre, img.At(4, 4), 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return from;
    }

    fs::path file() const { return folder / "probe.bin"; }
    fs::path folder;
};

TEST_F(GfxProgramCache, TheNextLinkTakesTheKeptBinaryAndDrawsTheSame) {
    SQ_REQUIRE_GL();
    uint32_t compiled = 0, loaded = 0;
    ASSERT_EQ(LinkAndDraw(kGreen, &compiled), LinkedFrom::Source);
    if (!fs::exists(file())) GTEST_SKIP() << "this driver gives no program binaries";
    EXPECT_EQ(LinkAndDraw(kGreen, &loaded), LinkedFrom::Binary);
    EXPECT_EQ(loaded, compiled);
    const uint8_t* px = reinterpret_cast<const uint8_t*>(&loaded);
    EXPECT_NEAR(px[1], 153, 1) << "the program's green";
}

// Each damage, then: compiled again, drawn right, and the file replaced by a whole one that the next link takes.
TEST_F(GfxProgramCache, ADamagedOrStaleFileIsCompiledAgainAndReplaced) {
    SQ_REQUIRE_GL();
    uint32_t want = 0;
    ASSERT_EQ(LinkAndDraw(kGreen, &want), LinkedFrom::Source);
    if (!fs::exists(file())) GTEST_SKIP() << "this driver gives no program binaries";
    const std::vector<char> good = ReadAll(file());
    constexpr size_t kHeader = 32;  // magic, key, format, length, checksum
    ASSERT_GT(good.size(), kHeader + 16);
    // The checksum over the driver's bytes, as the file keeps it: a file damaged and stamped again reaches the driver.
    auto restamp = [](std::vector<char>& b) {
        uint64_t h = 14695981039346656037ull;
        for (size_t i = kHeader; i < b.size(); ++i) h = (h ^ uint8_t(b[i])) * 1099511628211ull;
        std::memcpy(b.data() + 24, &h, 8);
    };
    struct Damage {
        const char* what;
        std::function<void(std::vector<char>&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](std::vector<char>& b) { b.clear(); }},
        {"cut short", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        {"header only", [](std::vector<char>& b) { b.resize(kHeader); }},
        {"not a kept program", [](std::vector<char>& b) { std::fill(b.begin(), b.end(), 'x'); }},
        {"a byte of the driver's part changed", [](std::vector<char>& b) { b[b.size() / 2 + kHeader / 2] ^= 0x5a; }},
        {"the length larger than the file", [](std::vector<char>& b) { b[20] = char(0x7f); }},
        {"the driver's part garbled and stamped again (the driver refuses it)",
         [&](std::vector<char>& b) {
             for (size_t i = kHeader; i < b.size(); ++i) b[i] = char(b[i] ^ 0xa5);
             restamp(b);
         }},
        {"made by another driver or from other texts", [](std::vector<char>& b) { b[8] = char(b[8] ^ 1); }},
    };
    for (const Damage& d : damages) {
        std::vector<char> bytes = good;
        d.apply(bytes);
        WriteAll(file(), bytes);
        uint32_t got = 0;
        EXPECT_EQ(LinkAndDraw(kGreen, &got), LinkedFrom::Source) << d.what;
        EXPECT_EQ(got, want) << d.what;
        EXPECT_EQ(LinkAndDraw(kGreen, &got), LinkedFrom::Binary) << d.what << ": the file is whole again";
        EXPECT_EQ(got, want) << d.what;
    }
    // Other texts under the same name: their own program, not the kept one.
    uint32_t red = 0;
    EXPECT_EQ(LinkAndDraw(Frag("1.0, 0.0, 0.0, 1.0"), &red), LinkedFrom::Source);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&red)[0], 255);
}

TEST_F(GfxProgramCache, ACompileErrorNamesTheFileAndKeepsNothing) {
    SQ_REQUIRE_GL();
    uint32_t px = 0;
    std::string error;
    EXPECT_EQ(LinkAndDraw(Frag("undefinedThing"), &px, &error), LinkedFrom::Failed);
    EXPECT_EQ(error.rfind("probe.frag: ", 0), 0u) << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(GfxProgramCache, WithoutAFolderNothingIsKept) {
    SQ_REQUIRE_GL();
    gl::SetProgramCacheFolder({});
    uint32_t px = 0;
    EXPECT_EQ(LinkAndDraw(kGreen, &px), LinkedFrom::Source);
    EXPECT_EQ(LinkAndDraw(kGreen, &px), LinkedFrom::Source);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace sq
