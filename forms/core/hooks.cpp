#include "forms/core/hooks.h"

#include <algorithm>

namespace forms {

namespace {

// The list lives as long as the process and is never destroyed: listeners held by statics
// of other units (the transcript, the script driver) remove themselves during the exit
// handlers, in an order no unit controls, and must find the list still there.
std::vector<TFormsListener*>& Listeners() {
  static auto* const listeners = new std::vector<TFormsListener*>;
  return *listeners;
}

bool Registered(TFormsListener* listener) {
  const auto& all = Listeners();
  return std::find(all.begin(), all.end(), listener) != all.end();
}

// Calls f for every listener; a listener may add or remove listeners meanwhile (a failing
// script stops its driver), so the loop walks a copy and skips those removed.
template <class F>
void ForEachListener(F&& f) {
  const std::vector<TFormsListener*> snapshot = Listeners();
  for (TFormsListener* listener : snapshot)
    if (Registered(listener) && f(*listener)) return;
}

}  // namespace

void AddListener(TFormsListener* listener) {
  if (listener && !Registered(listener)) Listeners().push_back(listener);
}

void RemoveListener(TFormsListener* listener) {
  auto& all = Listeners();
  all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

TBoxAnswer AskMessageBoxAnswer(const TMessageBoxQuery& query) {
  TBoxAnswer answer;
  ForEachListener([&](TFormsListener& l) {
    answer = l.AnswerMessageBox(query);
    return answer.Id != 0;
  });
  return answer.Id != 0 ? answer : TBoxAnswer{};
}

void NotifyMessageBoxAnswered(const TMessageBoxRecord& record) {
  ForEachListener([&](TFormsListener& l) {
    l.MessageBoxAnswered(record);
    return false;
  });
}

void NotifyFormVisibility(TForm& form, bool visible) {
  ForEachListener([&](TFormsListener& l) {
    l.FormVisibilityChanged(form, visible);
    return false;
  });
}

void ReportEvent(const std::string& event, const std::vector<TEventField>& fields) {
  ForEachListener([&](TFormsListener& l) {
    l.ProgramEvent(event, fields);
    return false;
  });
}

void ReportProgress(long long progress) {
  ForEachListener([&](TFormsListener& l) {
    l.ProgressChanged(progress);
    return false;
  });
}

}  // namespace forms
