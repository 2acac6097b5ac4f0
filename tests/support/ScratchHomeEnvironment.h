#pragma once

// A test environment for folders whose tests make the device (directly, or
// through a scene manager or a sound node on first use): before any test,
// HOME points at a scratch folder, removed after the last test, and the XDG
// folders are left to follow it, so no test touches the user's own folders.
// `prepare` runs after that, for the libraries the folder registers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace qen {
namespace test {

class ScratchHomeEnvironment : public ::testing::Environment {
public:
    ScratchHomeEnvironment(const char* prefix, std::function<void()> prepare)
        : Prefix(prefix), Prepare(std::move(prepare)) {}

    void SetUp() override {
        std::string pattern = std::string("/tmp/") + Prefix + "-XXXXXX";
        if (mkdtemp(&pattern[0])) {
            Home = pattern;
            setenv("HOME", Home.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
        }
        if (Prepare)
            Prepare();
    }

    void TearDown() override {
        std::error_code ignored;
        if (!Home.empty())
            std::filesystem::remove_all(Home, ignored);
    }

private:
    const char* Prefix;
    std::function<void()> Prepare;
    std::string Home;
};

} // namespace test
} // namespace qen
