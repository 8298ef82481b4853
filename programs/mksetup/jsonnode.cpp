// The description's values with their JSON pointers, and texts in code page 936.
#include "programs/mksetup/jsonvalues.h"

#include "platform/base/codepage.h"
#include "programs/mksetup/textfile.h"

namespace mksetup {

using nlohmann::json;

void TNode::Fail(const std::string& message) const {
  throw EDescriptionError(pointer_, message);
}

void TNode::ExpectObject(std::initializer_list<const char*> known) const {
  ExpectObject(std::vector<std::string>(known.begin(), known.end()));
}

void TNode::ExpectObject(const std::vector<std::string>& known) const {
  if (!value_->is_object()) Fail("expected an object");
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool found = it.key() == "comment";  // allowed everywhere, ignored
    for (const std::string& k : known)
      found = found || it.key() == k;
    if (found) continue;
    std::string list;
    for (const std::string& k : known)
      list += (list.empty() ? "" : ", ") + k;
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

bool TNode::Has(const char* key) const {
  return value_->is_object() && value_->contains(key);
}

TNode TNode::operator[](const char* key) const {
  // Escape the key for the pointer as RFC 6901 says.
  std::string escaped;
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
  try {
    return Utf8TextToCodePage(utf8);
  } catch (const Exception& e) {
    place.Fail(e.Message());
  }
}

std::string ReadText(const TNode& node) {
  if (!node.Value().is_string()) node.Fail("expected a string");
  return Utf8ToCodePage(node.Value().get<std::string>(), node);
}

}  // namespace mksetup
