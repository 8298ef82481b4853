// The description's values with their JSON pointers, and texts in code page 936.
#include "programs/mksetup/jsonvalues.h"

#include <cstdio>

#include "platform/base/codepage.h"
#include "programs/mksetup/textfile.h"

namespace mksetup {

using nlohmann::json;

namespace {

// A key as one token of a JSON pointer (RFC 6901: "~" is "~0", "/" is "~1").
std::string PointerToken(const std::string& key) {
  std::string escaped;
  for (char c : key) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return escaped;
}

// A key for a message: control characters as JSON writes them ("\u0000").
std::string ShownKey(const std::string& key) {
  std::string shown;
  for (char c : key) {
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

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
    // The key is shown with its control characters escaped: a "\u0000" in it would end
    // the message, and it is never one of the known names anyway.
    const std::string shown = ShownKey(it.key());
    TNode(it.value(), pointer_ + "/" + PointerToken(shown))
        .Fail("unknown field \"" + shown + "\" (known: " + list + ")");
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
  return TNode(value_->at(key), pointer_ + "/" + PointerToken(key));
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
