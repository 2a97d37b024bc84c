// Opening addresses: the desktop opener hands the address over as one argument, shell characters and all.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/device/open_address.h"

namespace sq {
namespace {

// A generated script plays the opener and writes each argument it receives in brackets on its own
// line, so an address split at its spaces or expanded by a shell would give different text.
TEST(OpenAddress, DesktopOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "open_address_test";
    fs::create_directories(dir);
    fs::path out = dir / "args.txt";
    // The folder name is fixed, so output left by an earlier run could pass for this one's.
    fs::remove(out);
    fs::path opener = dir / "fake-open";
    {
        // The inner scope closes the stream, so the script is complete and no longer open for
        // writing when it is run.
        std::ofstream s(opener);
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    const std::string address = "https://example.org/store/apps/details?id=a.b&x=$(touch pwned); echo `id` 'q'";
    DesktopOpenAddress desktop(opener.string());
    ASSERT_TRUE(desktop.Open(address));
    // The script writes args.txt in its own process, so reading must wait until it ends.
    desktop.WaitForAll();
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "[" + address + "]\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(OpenAddress, MissingOpenerIsAnErrorNotACrash) {
    LogCapture log;
    DesktopOpenAddress desktop("squish-no-such-opener");
    EXPECT_FALSE(desktop.Open("https://example.org"));
    EXPECT_TRUE(log.Contains("squish-no-such-opener", LogLevel::Error));
}

TEST(OpenAddress, CurrentServiceCanBeReplacedAndRestored) {
    RecordingOpenAddress rec;
    OpenAddressService::SetCurrent(&rec);
    EXPECT_TRUE(OpenAddressService::Current().Open("x"));
    // The service was given the address of a local, so it must be reset before rec is destroyed.
    OpenAddressService::SetCurrent(nullptr);
    EXPECT_EQ(rec.opened, std::vector<std::string>{"x"});
    EXPECT_NE(&OpenAddressService::Current(), &rec);
}

}  // namespace
}  // namespace sq
