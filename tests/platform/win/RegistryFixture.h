/*
 * Points the registry's files and its questions about rights and desktop settings at members of
 * the fixture. SetUp redirects two environment variables and installs callbacks that read Admin
 * and Desktop when called, so a test can change either halfway by assigning to it. The callbacks
 * hold this, which is why TearDown removes them before the object goes away.
 */
#pragma once
// A fresh registry for each test: hive folders in a temporary folder, a non-administrator user and
// a desktop whose settings the test chooses.

#include "platform/win/DesktopSettings.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/User.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Save("XDG_CONFIG_HOME");
        Save("PLATFORM_SYSTEM_ROOT");
        std::filesystem::create_directories(Dir / "config");
        std::filesystem::create_directories(Dir / "system");
        setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
        setenv("PLATFORM_SYSTEM_ROOT", (Dir / "system").c_str(), 1);
        // The cache outlives a test, so it is emptied once the new folders are in place; a hive
        // loaded earlier would otherwise be served here.
        winapi::RegistryStore::FlushCache();
        winapi::SetAdminCheck([this] { return Admin; });
        winapi::SetDesktopSettingReader([this](const std::string& schema, const std::string& key) {
            // Schema and key are joined by one space, as in "org.gnome.desktop.interface
            // color-scheme". An entry that is missing means the desktop has no such setting.
            const auto it = Desktop.find(schema + " " + key);
            return it == Desktop.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }

    void TearDown() override {
        winapi::SetAdminCheck(nullptr);
        winapi::SetDesktopSettingReader(nullptr);
        for (const auto& [name, value] : Saved)
            setenv(name.c_str(), value.c_str(), 1);
        winapi::RegistryStore::FlushCache();
    }

    std::string UserHive() const { return winapi::HiveFileName(winapi::HKEY_CURRENT_USER); }

    testing_support::TempDir Dir;
    bool Admin = false;
    std::map<std::string, std::string> Desktop; // "schema key" -> value

private:
    void Save(const char* name) {
        const char* value = std::getenv(name);
        Saved[name] = value ? value : "";
    }
    std::map<std::string, std::string> Saved;
};
