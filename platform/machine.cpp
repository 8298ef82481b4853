/*
 * Loads the machine's profile and answers questions about it. Open builds a Machine from the host
 * directory's machine.json, and SetCurrentMachine hands it to the one process-wide slot behind
 * Current. After that, CurrentMachine gives a reference into that slot, valid only until the slot
 * is set again.
 */
#include "platform/machine.h"

#include <fstream>
#include <stdexcept>
#include <utility>

namespace win {

namespace {
std::unique_ptr<Machine>& Current() {
  static std::unique_ptr<Machine> current;
  return current;
}
}  // namespace

Machine::Machine(std::string root, nlohmann::json profile)
    : root_(std::move(root)), profile_(std::move(profile)) {}

std::unique_ptr<Machine> Machine::Open(const std::string& hostDir) {
  // Trailing slashes go, so "/m/vm//" becomes "/m/vm", but a lone "/" stays.
  std::string root = hostDir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::ifstream in(root + "/machine.json");
  if (!in) throw std::runtime_error("no machine at " + root + " (machine.json missing)");
  nlohmann::json profile;
  try {
    in >> profile;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(root + "/machine.json: " + e.what());
  }
  return std::unique_ptr<Machine>(new Machine(std::move(root), std::move(profile)));
}

bool Machine::IsNT() const { return profile_.value("platform", std::string("nt")) == "nt"; }

unsigned Machine::WindowsVersion() const {
  // The value() call returns a temporary, which this reference keeps alive. Without a "version"
  // the result is 4 * 256 + 0 = 1024.
  const auto& v = profile_.value("version", nlohmann::json::object());
  return v.value("major", 4u) * 256 + v.value("minor", 0u);
}

bool Machine::IsAdmin() const { return profile_.value("admin", true); }

Machine& CurrentMachine() {
  if (!Current()) throw std::logic_error("no emulated machine is open");
  return *Current();
}

bool HasCurrentMachine() { return Current() != nullptr; }

void SetCurrentMachine(std::unique_ptr<Machine> machine) { Current() = std::move(machine); }

}  // namespace win
