// A test fixture that sets LC_CTYPE for one test and puts the old one back.
// Locales other than C and C.UTF-8 are made for the test with localedef in
// a directory of its own, found through LOCPATH while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace veradozi {

class MadeLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { oldLocale_ = std::setlocale(LC_CTYPE, nullptr); }
  void TearDown() override {
    std::setlocale(LC_CTYPE, oldLocale_.c_str());
    if (!madeIn_.empty()) {
      unsetenv("LOCPATH");
      std::filesystem::remove_all(madeIn_);
    }
  }

  // Makes the locale "<language>.<charmap>" with localedef, once, and gives
  // its name; empty when localedef cannot make it.
  std::string make(const std::string& charmap, const std::string& language = "en_US") {
    if (madeIn_.empty()) {
      char pattern[] = "/tmp/vz-locale.XXXXXX";
      if (mkdtemp(pattern) == nullptr) return "";
      madeIn_ = pattern;
    }
    const std::string name = language + "." + charmap;
    if (std::filesystem::exists(madeIn_ / name)) return name;
    const std::string command =
        "localedef -i " + language + " -f " + charmap + " '" + (madeIn_ / name).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    setenv("LOCPATH", madeIn_.c_str(), 1);
    return name;
  }

 private:
  std::string oldLocale_;
  std::filesystem::path madeIn_;
};

}  // namespace veradozi
