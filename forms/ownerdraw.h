// What list and combo boxes tell an owner-drawing handler about the item being drawn.
#pragma once

#include <functional>

#include "forms/types.h"

namespace forms {

class TWinControl;

enum TOwnerDrawStateBits : unsigned {
  odSelected = 1,
  odGrayed = 2,
  odDisabled = 4,
  odChecked = 8,
  odFocused = 16,
  odComboBoxEdit = 0x1000,  // the item shown in the closed combo box
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

}  // namespace forms
