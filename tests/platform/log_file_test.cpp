// The log file: every level goes to it whatever the console shows, the previous run's file is kept, and a
// long run keeps the pair within bounds.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/log.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LogFileTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("squish-log-test-" + std::to_string(getpid()));
    fs::path file = dir / "squish.log";
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        Log::CloseFile();
        fs::remove_all(dir);
    }
};

TEST_F(LogFileTest, HoldsEveryLevelWithItsNameWhateverTheConsoleShows) {
    Log::SetQuiet(true);
    std::string error;
    ASSERT_TRUE(Log::OpenFile(file, &error)) << error;
    LogCapture capture;  // a test's sink sees the lines too
    Log::Debug("a step");
    Log::Info("a panel");
    Log::Notice("a level started");
    Log::Warning("a sound missing");
    Log::Error("a file unreadable");
    Log::CloseFile();
    const std::string text = Read(file);
    for (const char* want : {"debug   a step", "info    a panel", "notice  a level started", "warning a sound missing",
                             "error   a file unreadable"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_EQ(capture.lines().size(), 5u);
    EXPECT_TRUE(capture.Contains("a step", LogLevel::Debug));
}

TEST_F(LogFileTest, KeepsThePreviousRunAndStaysBounded) {
    std::ofstream(file) << "the run before\n";
    std::string error;
    ASSERT_TRUE(Log::OpenFile(file, &error, 400)) << error;
    LogCapture quiet;
    EXPECT_EQ(Read(fs::path(file.string() + ".1")), "the run before\n");
    const std::string line(60, 'x');
    for (int i = 0; i < 40; ++i) Log::Debug(line + std::to_string(i));
    Log::CloseFile();
    // 40 lines of about 90 bytes: rotated several times, the newest lines in the file, the ones before in ".1".
    const std::string now = Read(file), before = Read(fs::path(file.string() + ".1"));
    EXPECT_NE(now.find(line + "39"), std::string::npos);
    EXPECT_EQ(before.find("the run before"), std::string::npos);
    EXPECT_LE(fs::file_size(file), 400u + 120u);
    EXPECT_LE(fs::file_size(fs::path(file.string() + ".1")), 400u + 120u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(LogFileTest, AFolderThatCannotHoldTheFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(Log::OpenFile(dir / "missing" / "squish.log", &error));
    EXPECT_NE(error.find("missing/squish.log"), std::string::npos) << error;
    Log::Info("still logged to the console");  // and nothing breaks
}

}  // namespace
}  // namespace sq
