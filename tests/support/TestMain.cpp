// Main of every test executable: runs the tests inside a sandboxed home folder.

#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing_support::EnterSandbox();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(testing_support::SandboxRoot(), ignored);
    return result;
}
