// TNotebook: a stack of pages of which one shows at a time; controls are placed on a page
// (TPage) like on a form.
#pragma once

#include <QStackedWidget>
#include <string>
#include <vector>

#include "forms/core/control.h"

namespace forms {

class TPage : public TWinControlOf<QWidget> {
 public:
  TPage(QWidget* parent, const std::string& caption);
  std::string Caption() const { return caption_; }

 private:
  std::string caption_;
};

class TNotebook : public TWinControlOf<QStackedWidget> {
 public:
  explicit TNotebook(TControl* parent);

  // Adds a page at the end and returns it.
  TPage* AddPage(const std::string& caption);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPage* Page(int index) const;
  int PageIndex() const { return currentIndex(); }
  void SetPageIndex(int index);
  TPage* ActivePage() const { return Page(PageIndex()); }
  void SetActivePage(TPage* page);

  TNotifyEvent OnPageChanged;

 private:
  std::vector<TPage*> pages_;
};

}  // namespace forms
