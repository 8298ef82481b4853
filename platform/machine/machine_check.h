// The checks a machine passes when it is opened, so that a damaged one is refused with a
// message naming the file and what is wrong instead of misbehaving later.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace win {

// The format of machine.json this build reads and writes.
constexpr int kMachineFormat = 1;

// Checks the profile (machine.json, parsed): an object of the known format with the required
// fields ("format", "platform", "version", "drives") and every known field of its type.
// Throws std::runtime_error "FILE: what is wrong".
void CheckMachineProfile(const nlohmann::json& profile, const std::string& file);

// Runs SQLite's quick_check on an existing database file (registry.db, state/files.db).
// Throws std::runtime_error "FILE: damaged (what SQLite says)"; a missing file passes. A
// database of a read-only machine is read without being written.
void CheckMachineDatabase(const std::string& path, bool readOnly = false);

}  // namespace win
