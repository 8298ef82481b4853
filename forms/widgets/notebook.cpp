/*
 * Keeps the pages both in the Qt stack and in pages_, added in the same order, so one index serves
 * both. Page changes made through SetPageIndex or SetActivePage raise OnPageChanged.
 */
#include "forms/widgets/notebook.h"

#include <stdexcept>

#include "forms/core/safecall.h"
#include "forms/graphics/qtext.h"

namespace forms {

TPage::TPage(QWidget* parent, const std::string& caption)
    : TWinControlOf<QWidget>(parent), caption_(caption) {
  setObjectName(ToQString(caption));
  setFocusPolicy(Qt::NoFocus);
}

TNotebook::TNotebook(TControl* parent) : TWinControlOf<QStackedWidget>(ParentWidget(parent)) {
  setFocusPolicy(Qt::NoFocus);
  show();
}

TPage* TNotebook::AddPage(const std::string& caption) {
  auto* page = new TPage(this, caption);
  // The stack shows its first page by itself, without OnPageChanged.
  addWidget(page);
  pages_.push_back(page);
  return page;
}

TPage* TNotebook::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[index];
}

void TNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount())
    throw std::out_of_range("Notebook page index out of bounds (" + std::to_string(index) + ")");
  // Choosing the page already shown raises no event.
  if (index == currentIndex()) return;
  setCurrentIndex(index);
  CallSafely([this] {
    if (OnPageChanged) OnPageChanged(this);
  });
}

void TNotebook::SetActivePage(TPage* page) {
  // A page that is not in this notebook changes nothing.
  for (int i = 0; i < PageCount(); ++i)
    if (pages_[i] == page) SetPageIndex(i);
}

}  // namespace forms
