// The game's command line as a player meets it: what the console shows by default and with --verbose, the
// log file in the data folder, and --version.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace sq {
namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

struct Ran {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameCliTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("squish-cli-test-" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    Ran Start(const std::string& program, const std::string& args) {
        const fs::path out = dir / "out.txt", err = dir / "err.txt";
        // An empty program: args is the whole command.
        const std::string exe = program.empty() ? std::string() : "'" + (BuildDir() / program).string() + "' ";
        // The game draws through the software GL driver, whose shader compiler leaks a few bytes per process;
        // as for the other drawing tests, the sanitizer build checks everything in it but leaks.
        const std::string command =
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + exe +
            args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        Ran r;
        const int status = std::system(command.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    std::string Game(const std::string& extra) {
        return "--headless --mute --level 2 --seconds 1 --data-dir '" + (dir / "data").string() + "' " + extra;
    }
};

TEST_F(GameCliTest, TheConsoleShowsTheLevelAndTheFileHasEverything) {
    Ran quiet = Start("squish", Game(""));
    ASSERT_EQ(quiet.code, 0) << quiet.out << quiet.err;
    EXPECT_NE(quiet.out.find("Level 2 started"), std::string::npos) << quiet.out;
    for (const char* hidden : {"Scene loaded", "Panel shown", "Graphics:", "Jelly squash"})
        EXPECT_EQ(quiet.out.find(hidden), std::string::npos) << hidden << " on the console:\n" << quiet.out;

    const std::string log = Slurp(dir / "data" / "squish.log");
    EXPECT_NE(log.substr(0, log.find('\n')).find("Squish " + std::string(SQUISH_TEST_VERSION) + ", data folder"),
              std::string::npos) << log;
    EXPECT_NE(log.find("Scene loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("notice  Level 2 started"), std::string::npos) << log;

    Ran verbose = Start("squish", Game("--verbose"));
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_NE(verbose.out.find("Scene loaded"), std::string::npos) << verbose.out;
    // The second run's file replaced the first, which is kept beside it.
    EXPECT_NE(Slurp(dir / "data" / "squish.log.1").find("Level 2 started"), std::string::npos);
}

TEST_F(GameCliTest, BothProgramsPrintTheProjectVersion) {
    for (const char* program : {"squish", "squish-level"}) {
        Ran r = Start(program, "--version");
        EXPECT_EQ(r.code, 0) << program << r.err;
        EXPECT_EQ(r.out, std::string(program) + " " + SQUISH_TEST_VERSION + "\n") << program;
    }
}

// Copied where no assets are, the game says where it looked and stops; with an assets folder that lacks core
// files it names them. Neither opens a window.
TEST_F(GameCliTest, WithoutItsAssetsTheGameSaysWhatItLookedForAndFails) {
    fs::create_directories(dir / "bin");
    fs::copy_file(BuildDir() / "squish", dir / "bin" / "squish");
    fs::create_directories(dir / "partial" / "levels");
    fs::copy_file(fs::path(SQUISH_SOURCE_DIR) / "assets/levels/levels.json", dir / "partial/levels/levels.json");
    struct Case {
        std::string env;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"env -u SQUISH_ASSETS", {"cannot find the game's assets", "share/squish (installed layout", "SQUISH_ASSETS (not set)",
                                  "the source tree"}},
        {"SQUISH_ASSETS='" + (dir / "partial").string() + "'", {"assets are incomplete", "fonts/Comfortaa-Bold.ttf",
                                                                "shaders/jelly.vert"}},
    };
    for (const Case& c : cases) {
        Ran r = Start("", c.env + " '" + (dir / "bin" / "squish").string() + "' " + Game(""));
        EXPECT_NE(r.code, 0) << c.env;
        for (const std::string& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << s << " in\n" << r.err;
        EXPECT_EQ(r.out.find("Level 2 started"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace sq
