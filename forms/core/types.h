// Plain value types of the form library: the base object, window messages, modal results
// and the event signatures that forms and controls raise; points and rectangles come with
// them from the graphics.
#pragma once

#include <cstdint>
#include <functional>

#include "forms/graphics/geometry.h"

namespace forms {

class TObject {
 public:
  virtual ~TObject() = default;
};

// Window messages: number and two parameters, plus the handler's result.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Modifier keys held with a key or mouse event.
enum TShiftStateBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// Modal results, numbered as the Win32 button identifiers.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Setting Key to 0 swallows the key.
using TKeyEvent = std::function<void(TObject* Sender, unsigned short& Key, TShiftState Shift)>;

}  // namespace forms
