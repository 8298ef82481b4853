/*
 * Translates a Qt key into a Windows virtual key in two stages: a table for keys whose two codes
 * are unrelated, then arithmetic for digits, letters and function keys, whose codes run in
 * sequence.
 */
#include "forms/core/keys.h"

#include <Qt>

namespace forms {

namespace {

struct KeyPair {
  int qt;
  unsigned short vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

}  // namespace

unsigned short VirtualKeyFromQt(int qtKey) {
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  // Both sides number digits and capital letters by their ASCII codes, so the value passes
  // unchanged: Key_A is 0x41 in each.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<unsigned short>(qtKey);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<unsigned short>(qtKey);
  // F1 to F24 are consecutive on both sides, so the offset carries over: F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<unsigned short>(VK_F1 + (qtKey - Qt::Key_F1));
  return 0;
}

}  // namespace forms
