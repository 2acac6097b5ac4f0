#include "audio/AudioServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Before any test of this folder runs: a scratch home for the device that
// the scene manager and the sound nodes make on first use, and the audio
// library registered, so that device comes with the null audio driver and
// the real sound manager.

namespace {

class NodesTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char folder[] = "/tmp/qen-nodes-home-XXXXXX";
        if (mkdtemp(folder)) {
            Home = folder;
            setenv("HOME", folder, 1);
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
        }
        qen::registerAudioServices();
    }

    void TearDown() override {
        std::error_code ignored;
        if (!Home.empty())
            std::filesystem::remove_all(Home, ignored);
    }

private:
    std::string Home;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new NodesTestEnvironment());

} // namespace
