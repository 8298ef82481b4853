// The description's values with their JSON pointers, and texts in code page 936.
#include "tools/mksetup/jsonvalues.h"

#include "platform/base/codepage.h"

namespace mksetup {

using nlohmann::json;

// Wraps parsed JSON values in nodes that each know their value and the pointer leading to it, so
// an error deep in the description names its exact place. Children come from Elements and the
// index operator, which extend the parent's pointer. Fail throws, so the code after a failed check
// is never reached.
void TNode::Fail(const std::string& message) const {
  throw EDescriptionError(pointer_, message);
}

void TNode::ExpectObject(std::initializer_list<const char*> known) const {
  if (!value_->is_object()) Fail("expected an object");
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool found = it.key() == "comment";  // allowed everywhere, ignored
    for (const char* k : known)
      found = found || it.key() == k;
    if (found) continue;
    // The error is raised on the child node, so its pointer names the unknown field and not the
    // enclosing object.
    std::string list;
    for (const char* k : known)
      list += std::string(list.empty() ? "" : ", ") + k;
    (*this)[it.key().c_str()].Fail("unknown field \"" + it.key() + "\" (known: " + list + ")");
  }
}

std::vector<TNode> TNode::Elements() const {
  if (!value_->is_array()) Fail("expected an array");
  std::vector<TNode> elements;
  for (size_t i = 0; i < value_->size(); ++i)
    elements.emplace_back((*value_)[i], pointer_ + "/" + std::to_string(i));
  return elements;
}

// Gives false for a value that is no object. Ask here before indexing an optional field, because
// at() throws the JSON library's own exception for a missing key.
bool TNode::Has(const char* key) const {
  return value_->is_object() && value_->contains(key);
}

TNode TNode::operator[](const char* key) const {
  // Escape the key for the pointer as RFC 6901 says.
  std::string escaped;
  // One pass over the key, so an inserted "~" is not escaped again: "a/b~c" becomes "a~1b~0c".
  for (char c : std::string(key)) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return TNode(value_->at(key), pointer_ + "/" + escaped);
}

std::string Utf8ToCodePage(const std::string& utf8, const TNode& place) {
  if (!win::IsLosslessAnsi(utf8)) {
    // Name the first character that has no code page 936 form.
    size_t i = 0;
    while (i < utf8.size()) {
      size_t n = 1;
      // UTF-8 continuation bytes have the form 10xxxxxx; taking them along keeps a multi-byte
      // character whole for the test and the message.
      while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
        ++n;
      if (!win::IsLosslessAnsi(utf8.substr(i, n))) {
        size_t line = 1, column = 1;
        for (size_t j = 0; j < i; ++j) {
          if (utf8[j] == '\n')
            ++line, column = 1;
          else if ((static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80)
            ++column;
        }
        place.Fail("the character \"" + utf8.substr(i, n) + "\" (line " + std::to_string(line) +
                   ", column " + std::to_string(column) + ") cannot be written in code page 936");
      }
      i += n;
    }
    // Reached when each character converts alone but the text as a whole does not.
    place.Fail("the text cannot be written in code page 936");
  }
  return win::Utf8ToAnsi(utf8);
}

std::string ReadText(const TNode& node) {
  if (!node.Value().is_string()) node.Fail("expected a string");
  return Utf8ToCodePage(node.Value().get<std::string>(), node);
}

}  // namespace mksetup
