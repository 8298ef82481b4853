/*
 * Serialises a version resource block and wraps it in a minimal two-section PE image, all in
 * memory. BuildVersionBlock makes a tree of Node values and Emit flattens it; the caller passes
 * the resulting bytes to BuildPe through the layout. BuildPe appends headers in file order into
 * one Out buffer, builds the resource section in a second one, and then goes back to patch the
 * resource directory once the section's size is known. The offsets it notes on the way are
 * returned beside the bytes.
 */
#include "pe_builder.h"

namespace testsupport {

namespace {

// A little-endian byte buffer. The U and Pad methods append; the Put methods overwrite bytes that
// must already exist.
struct Out {
  std::vector<std::uint8_t> b;
  void U8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  void Pad4() {
    while (b.size() % 4)
      U8(0);
  }
  // Zero-fills up to offset n. A smaller n would cut bytes off, so callers pass offsets at or
  // beyond the current end.
  void PadTo(std::size_t n) { b.resize(n, 0); }
  void Put16(std::size_t at, unsigned v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
  }
  void Put32(std::size_t at, std::uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
  }
};

// One node: header, key, value, then children, each aligned to 32 bits.
struct Node {
  std::u16string key;
  unsigned type = 0;
  // Counted in UTF-16 units for text and in bytes for binary values, so it is set apart from
  // value.size().
  unsigned valueLength = 0;
  std::vector<std::uint8_t> value;
  std::vector<Node> children;
};

// Writes a node and its subtree. The length is known only at the end, so a zero is written first
// and patched afterwards. It includes the children and the padding between them, but not padding
// after the node, which the parent adds before the next child. Alignment is measured from the
// buffer's start, so the root must begin at offset 0.
void Emit(Out& o, const Node& n) {
  const std::size_t start = o.b.size();
  o.U16(0);
  o.U16(n.valueLength);
  o.U16(n.type);
  for (char16_t c : n.key)
    o.U16(c);
  o.U16(0);
  o.Pad4();
  o.b.insert(o.b.end(), n.value.begin(), n.value.end());
  for (const Node& child : n.children) {
    o.Pad4();
    Emit(o, child);
  }
  o.Put16(start, static_cast<unsigned>(o.b.size() - start));
}

Node TextNode(const std::u16string& key, const std::u16string& text) {
  // The length counts the terminator: "1.0" gives 4 units, while its value takes 8 bytes.
  Node n{key, 1, static_cast<unsigned>(text.size() + 1), {}, {}};
  Out v;
  for (char16_t c : text)
    v.U16(c);
  v.U16(0);
  n.value = v.b;
  return n;
}

}  // namespace

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockSpec& layout) {
  Node root{u"VS_VERSION_INFO", 0, 0, {}, {}};
  if (layout.withFixedInfo) {
    Out f;
    f.U32(layout.signature);
    f.U32(0x00010000);
    f.U32(layout.fileVersionMS);
    f.U32(layout.fileVersionLS);
    f.U32(layout.productVersionMS);
    f.U32(layout.productVersionLS);
    f.U32(0x3F);
    f.U32(0);
    f.U32(0x00040004);  // VOS_NT_WINDOWS32
    f.U32(layout.fileType);
    f.U32(0);
    f.U32(0);
    f.U32(0);
    root.value = f.b;
    // Thirteen 32-bit fields, 13 * 4 = 52 bytes.
    root.valueLength = 52;
  }
  if (!layout.stringTable.empty()) {
    Node table{layout.stringTable, 1, 0, {}, {}};
    for (const auto& [key, text] : layout.strings)
      table.children.push_back(TextNode(key, text));
    root.children.push_back(Node{u"StringFileInfo", 1, 0, {}, {table}});
  }
  if (layout.translation) {
    Out t;
    t.U32(layout.translation);
    Node var{u"Translation", 0, 4, t.b, {}};
    root.children.push_back(Node{u"VarFileInfo", 1, 0, {}, {var}});
  }
  Out o;
  Emit(o, root);
  return o.b;
}

PeImage BuildPe(const PeSpec& layout) {
  constexpr std::uint32_t kTextRva = 0x1000, kRsrcRva = 0x2000;
  constexpr std::size_t kTextRaw = 0x200, kRsrcRaw = 0x400;
  PeImage image;
  Out o;
  o.U16(0x5A4D);  // "MZ"
  o.PadTo(0x3C);
  // The file offset of the PE header, which follows this field directly.
  o.U32(0x40);
  image.peHeader = 0x40;
  o.U32(0x00004550);  // "PE\0\0"
  o.U16(layout.pe32Plus ? 0x8664 : 0x014C);
  o.U16(2);  // sections
  o.U32(0);
  o.U32(0);
  o.U32(0);
  // 96 bytes of fields (112 for PE32+) plus 16 directories of 8 bytes. A field added or dropped
  // below must change this too.
  const unsigned optionalSize = layout.pe32Plus ? 240 : 224;
  o.U16(optionalSize);
  o.U16(layout.pe32Plus ? 0x2022 : 0x2102);  // DLL
  image.optionalHeader = o.b.size();
  o.U16(layout.pe32Plus ? 0x20B : 0x10B);
  o.U16(0x0E);      // linker version
  o.U32(0x200);     // SizeOfCode
  o.U32(0x200);     // SizeOfInitializedData
  o.U32(0);         // SizeOfUninitializedData
  o.U32(kTextRva);  // AddressOfEntryPoint
  o.U32(kTextRva);  // BaseOfCode
  if (layout.pe32Plus) {
    o.U64(0x180000000ULL);
  } else {
    o.U32(kRsrcRva);  // BaseOfData
    o.U32(0x10000000);
  }
  o.U32(0x1000);  // SectionAlignment
  o.U32(0x200);   // FileAlignment
  o.U32(0x00000004);
  o.U32(0);
  o.U32(0x00000004);
  o.U32(0);
  o.U32(0x3000);  // SizeOfImage
  o.U32(0x200);   // SizeOfHeaders
  o.U32(0);
  o.U16(2);  // GUI
  o.U16(0);
  for (int i = 0; i < 4; ++i)
    layout.pe32Plus ? o.U64(0x100000) : o.U32(0x100000);
  o.U32(0);   // LoaderFlags
  o.U32(16);  // NumberOfRvaAndSizes
  const std::size_t directories = o.b.size();
  for (int i = 0; i < 16; ++i)
    o.U64(0);

  image.sectionTable = o.b.size();
  auto section = [&](const char* name, std::uint32_t rva, std::uint32_t size, std::size_t raw,
                     std::uint32_t flags) {
    for (int i = 0; i < 8; ++i)
      o.U8(name[i]);
    o.U32(size);
    o.U32(rva);
    // The raw size is rounded up to the file alignment: 0x10 becomes 0x200.
    o.U32(static_cast<std::uint32_t>((size + 0x1FF) & ~0x1FFu));
    o.U32(static_cast<std::uint32_t>(raw));
    o.U32(0);
    o.U32(0);
    o.U32(0);
    o.U32(flags);
  };

  // The resource tree: type -> name -> language -> data entry -> block.
  Out r;
  // A 16-byte directory header without named entries. With its single 8-byte entry each level
  // takes 0x18 bytes, which gives the fixed offsets 0x18, 0x30 and 0x48 below.
  auto directory = [&](unsigned ids) {
    for (int i = 0; i < 3; ++i)
      r.U32(0);
    r.U16(0);
    r.U16(ids);
  };
  directory(1);
  r.U32(layout.withVersion ? 16 : 3);
  // The high bit marks a subdirectory; the rest is its offset from the start of the section.
  r.U32(0x80000018);
  directory(1);
  r.U32(layout.nameId);
  r.U32(0x80000030);
  directory(1);
  r.U32(0x0804);
  r.U32(0x48);
  const std::size_t entry = r.b.size();
  // Unlike the offsets in the tree, this is an RVA. The block starts at 0x48 + 16 = 0x58.
  r.U32(kRsrcRva + 0x58);
  r.U32(static_cast<std::uint32_t>(layout.versionBlock.size()));
  r.U32(0);
  r.U32(0);
  r.b.insert(r.b.end(), layout.versionBlock.begin(), layout.versionBlock.end());
  r.Pad4();

  section(".text\0\0", kTextRva, 0x10, kTextRaw, 0x60000020);
  if (layout.withResources)
    section(".rsrc\0\0", kRsrcRva, static_cast<std::uint32_t>(r.b.size()), kRsrcRaw, 0x40000040);
  else
    section(".data\0\0", kRsrcRva, 0x10, kRsrcRaw, 0xC0000040);
  if (layout.withResources) {
    // The resource directory has index 2, hence 2 * 8 = 16 bytes into the table; its size follows.
    o.Put32(directories + 16, kRsrcRva);
    o.Put32(directories + 20, static_cast<std::uint32_t>(r.b.size()));
  }

  o.PadTo(kTextRaw);
  o.U8(0xC3);  // ret
  o.PadTo(kRsrcRaw);
  if (layout.withResources) {
    o.b.insert(o.b.end(), r.b.begin(), r.b.end());
    image.resourceData = kRsrcRaw;
    image.dataEntry = kRsrcRaw + entry;
    image.block = kRsrcRaw + 0x58;
  }
  o.PadTo((o.b.size() + 0x1FF) & ~std::size_t{0x1FF});
  image.bytes = std::move(o.b);
  return image;
}

}  // namespace testsupport
