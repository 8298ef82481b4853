/*
 * Makes chosen file calls fail on purpose, counted separately for each kind of call. Faults come
 * from InjectFault or from a list parsed by InjectFaults, wait in one process-wide table and are
 * used up by FaultHits, which a call such as CreateDirectoryA asks before doing its work. The
 * WINSIM_FAULTS list is read once, at the first InjectFault or FaultHits, unless ClearFaults came
 * before.
 */
#include "platform/kernel32/faults.h"

#include <map>
#include <stdexcept>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/host/environment.h"

namespace win {

namespace {

struct Fault {
  unsigned remaining;  // calls still to pass before this one fails
  DWORD error;
};

struct Faults {
  bool environmentRead = false;
  std::map<FaultPoint, std::vector<Fault>> waiting;
};

Faults& State() {
  static Faults faults;
  return faults;
}

const std::map<std::string, FaultPoint>& Names() {
  static const std::map<std::string, FaultPoint> names = {
      {"CreateFile", FaultPoint::CreateFile},
      {"ReadFile", FaultPoint::ReadFile},
      {"WriteFile", FaultPoint::WriteFile},
      {"DeleteFile", FaultPoint::DeleteFile},
      {"MoveFile", FaultPoint::MoveFile},
      {"CopyFile", FaultPoint::CopyFile},
      {"CreateDirectory", FaultPoint::CreateDirectory},
      {"RemoveDirectory", FaultPoint::RemoveDirectory},
      {"SetFileAttributes", FaultPoint::SetFileAttributes},
      {"SetFileTime", FaultPoint::SetFileTime},
  };
  return names;
}

void ReadEnvironment() {
  Faults& f = State();
  if (f.environmentRead) return;
  // Set before parsing, so a list that makes InjectFaults throw is not parsed again at the next
  // call.
  f.environmentRead = true;
  const std::string faultList = host::Variable("WINSIM_FAULTS");
  if (!faultList.empty()) InjectFaults(faultList);
}

}  // namespace

void InjectFault(FaultPoint point, unsigned nth, DWORD error) {
  ReadEnvironment();
  if (nth == 0) throw std::invalid_argument("fault injection counts calls from 1");
  // Counting starts now: 1 is stored as 0 and fails the next call of that kind, 3 lets two pass
  // first.
  State().waiting[point].push_back({nth - 1, error});
}

void ClearFaults() {
  // Marking the environment as read keeps a list not yet looked at from adding faults after the
  // clear.
  State().environmentRead = true;
  State().waiting.clear();
}

bool FaultHits(FaultPoint point) {
  ReadEnvironment();
  auto it = State().waiting.find(point);
  if (it == State().waiting.end()) return false;
  bool hit = false;
  DWORD error = 0;
  std::vector<Fault> left;
  // Each waiting fault counts this call, whether or not another one fires: with 1 and 3 injected,
  // the first and third calls fail. If several fire at once, the one added last sets the error.
  for (Fault fault : it->second) {
    if (fault.remaining == 0) {
      hit = true;
      error = fault.error;
    } else {
      --fault.remaining;
      left.push_back(fault);
    }
  }
  it->second = left;
  if (hit) SetLastError(error);
  return hit;
}

void InjectFaults(const std::string& faultList) {
  size_t start = 0;
  while (start < faultList.size()) {
    size_t end = faultList.find(',', start);
    if (end == std::string::npos) end = faultList.size();
    std::string item = faultList.substr(start, end - start);
    size_t a = item.find(':'), b = item.find(':', a == std::string::npos ? a : a + 1);
    auto name = Names().find(item.substr(0, a));
    if (a == std::string::npos || b == std::string::npos || name == Names().end())
      throw std::runtime_error(
          "WINSIM_FAULTS: bad entry \"" + item +
          "\" (expected Kind:N:ERROR, Kind one of CreateFile, WriteFile, ...)");
    // std::stoul throws invalid_argument or out_of_range, both kinds of logic_error, so one
    // handler covers them and the zero check.
    try {
      unsigned long nth = std::stoul(item.substr(a + 1, b - a - 1));
      unsigned long error = std::stoul(item.substr(b + 1));
      if (nth == 0) throw std::invalid_argument("zero");
      State().waiting[name->second].push_back(
          {static_cast<unsigned>(nth - 1), static_cast<DWORD>(error)});
    } catch (const std::logic_error&) {
      throw std::runtime_error("WINSIM_FAULTS: bad number in \"" + item + "\"");
    }
    start = end + 1;
  }
}

}  // namespace win
