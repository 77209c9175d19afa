// Files for tests, in memory: a map from name to contents, a listing of
// the working directory, and refusals set up per name. Each name is a file
// of its own.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace veradozi::testing {

class FakeFileSystem final : public FileSystem {
 public:
  std::optional<Refusal> placeFile(SaveBatch& batch, const std::string& name, std::string_view contents) override {
    replaced.push_back(name);
    if (auto refusal = refusals.find(name); refusal != refusals.end()) return refusal->second;
    files[name] = std::string(contents);
    batch.placed.push_back(identityOf(name));
    return std::nullopt;
  }

  bool replacesPlaced(const SaveBatch& batch, const std::string& name) override {
    for (const FileIdentity& placed : batch.placed) {
      if (placed == identityOf(name)) return true;
    }
    return false;
  }

  std::optional<Refusal> createFile(const std::string& name, std::string_view contents) override {
    created.push_back(name);
    if (auto refusal = refusals.find(name); refusal != refusals.end()) return refusal->second;
    if (files.count(name) != 0) return describeSystemError(EEXIST);
    files[name] = std::string(contents);
    return std::nullopt;
  }

  std::optional<FileFailure> finishSave(SaveBatch&) override {
    ++finished;
    return flushFailure;
  }

  using FileSystem::readFile;
  std::optional<Refusal> readFile(const std::string& name, std::string& contents, FileIdentity& identity) override {
    read.push_back(name);
    if (auto refusal = refusals.find(name); refusal != refusals.end()) return refusal->second;
    auto file = files.find(name);
    if (file == files.end()) return describeSystemError(ENOENT);
    contents = file->second;
    identity = identityOf(name);
    return std::nullopt;
  }

  std::vector<std::string> findFiles(std::string_view) override { return listing; }

  std::map<std::string, std::string> files;
  // What the directory search gives, in order.
  std::vector<std::string> listing;
  // Names the system refuses to write or read, with its words.
  std::map<std::string, Refusal> refusals;
  // Every name asked for, in order.
  std::vector<std::string> replaced;
  std::vector<std::string> read;
  std::vector<std::string> created;
  // How many saves were finished, and what the flush that finishes one
  // gives.
  int finished = 0;
  std::optional<FileFailure> flushFailure;

 private:
  static FileIdentity identityOf(const std::string& name) {
    return FileIdentity{0, static_cast<ino_t>(std::hash<std::string>{}(name))};
  }
};

}  // namespace veradozi::testing
