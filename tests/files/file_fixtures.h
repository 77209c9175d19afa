// What the file tests share: a form that is easy to check by eye, its form
// file byte for byte, and a private directory on the disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "form/form.h"

namespace veradozi::testing {

// Line i holds the digits (i + j) mod 10 in column j, and the first ten
// decoy labels.
inline Form knownForm() {
  static const char* const labels[kFormLines] = {"pin   ", "bank  ", "faxcod", "house ", "boxkey",
                                                 "button", "plug  ", "pinbox", "driver", "key   "};
  Form form;
  for (int line = 0; line < kFormLines; ++line) {
    for (int column = 1; column <= kFormColumns; ++column)
      form.cell(line, column) = static_cast<char>('0' + (line + column) % 10);
    form.label(line) = labels[line];
  }
  return form;
}

inline const std::string kKnownFormFile =
    "12345678901234567890123456pin   \r\n"
    "23456789012345678901234567bank  \r\n"
    "34567890123456789012345678faxcod\r\n"
    "45678901234567890123456789house \r\n"
    "56789012345678901234567890boxkey\r\n"
    "67890123456789012345678901button\r\n"
    "78901234567890123456789012plug  \r\n"
    "89012345678901234567890123pinbox\r\n"
    "90123456789012345678901234driver\r\n"
    "01234567890123456789012345key   \r\n";

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  void write(const std::string& name, const std::string& contents) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << contents;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in the directory, hidden ones included, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) result.push_back(entry.path().filename());
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path path_;
};

inline unsigned permissionsOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<unsigned>(info.st_mode & 07777);
}

}  // namespace veradozi::testing
