// setup --unattended: no user and no script. Every wizard page is left with Next and its
// defaults, the license only with --accept-license, every message box takes its default
// button and is printed, a disk prompt ends the run naming the slice and where it was looked
// for, the finished page neither restarts (unless --restart) nor opens the readme. Status
// texts and the progress go to standard error as they come.
#pragma once

#include <memory>
#include <string>

#include "forms/core/hooks.h"

class QObject;

class TUnattendedRun : public forms::TFormsListener {
 public:
  TUnattendedRun(bool acceptLicense, bool restart);
  ~TUnattendedRun() override;
  TUnattendedRun(const TUnattendedRun&) = delete;
  TUnattendedRun& operator=(const TUnattendedRun&) = delete;

  forms::TBoxAnswer AnswerMessageBox(const forms::TMessageBoxQuery& box) override;
  void MessageBoxAnswered(const forms::TMessageBoxRecord& record) override;
  void FormVisibilityChanged(forms::TForm& form, bool visible) override;
  void ProgramEvent(const std::string& event,
                    const std::vector<forms::TEventField>& fields) override;
  void ProgressChanged(long long progress) override;

  // Why the run did not complete, in UTF-8: the license refused, the missing disk, the
  // first error box; "" when nothing went wrong that the run saw.
  const std::string& Problem() const { return problem_; }
  // Prints the last line: what happened and why.
  void PrintOutcome(const std::string& reason);

 private:
  void ActOnPage(const std::string& page);
  // Ends the run before or during the installation with this reason.
  void Refuse(const std::string& problem);
  void EndProgressLine();

  bool acceptLicense_, restart_;
  bool leaving_ = false;  // the run left a prompt: the leave question that follows is a yes
  bool terminal_;
  std::string problem_;
  std::string lastBox_;  // the text of the last message box, for a page that Next cannot leave
  int shownPercent_ = -1;
  bool progressLineOpen_ = false;
  std::unique_ptr<QObject> context_;
};
