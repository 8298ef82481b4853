// Reads field values of the kinds that need no template.
#include "programs/mksetup/fieldjson.h"

namespace mksetup {

void ReadField(const TNode& node, std::string& field, TTextField) {
  field = ReadText(node);
}

void ReadField(const TNode& node, std::uint32_t& field, TMinVersionField) {
  field = ReadVersionRange(node);
}

void ReadField(const TNode& node, std::uint32_t& field, TBeforeVersionField) {
  field = ReadVersionRange(node);
}

void ReadField(const TNode& node, std::int32_t& field, TFileVersionField) {
  // Either half may be written as the unsigned number it is as bits.
  field = static_cast<std::int32_t>(ReadInteger(node, INT32_MIN, UINT32_MAX));
}

void ReadField(const TNode& node, win::FILETIME& field, TFileTimeField) {
  field = ReadFileTime(node);
}

void ReadField(const TNode& node, std::uint32_t& field, TColorField) {
  field = ReadColor(node);
}

}  // namespace mksetup
