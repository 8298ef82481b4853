// Decoding and encoding of the setup data records' fixed parts, field by field at the
// offsets of the file format (little-endian, no gaps).
#include "setup/struct.h"

#include "zlibio/littleendian.h"

namespace {

// Walks a fixed part field by field; Get* and Put* advance by the field's width.
class TFixedReader {
 public:
  // Only the pointer is kept, with no length, so the caller must supply a buffer that holds the
  // record's whole fixed part.
  explicit TFixedReader(const std::uint8_t* p) : p_(p) {}
  std::uint8_t U8() { return *p_++; }
  // The value is read as an argument, before Advance moves p_, so it comes from the field's own
  // offset and the next read starts behind it.
  std::uint16_t U16() { return Advance(GetUInt16LE(p_), 2); }
  std::uint32_t U32() { return Advance(GetUInt32LE(p_), 4); }
  std::int32_t I32() { return Advance(GetInt32LE(p_), 4); }

 private:
  template <class V>
  V Advance(V v, int n) {
    p_ += n;
    return v;
  }
  const std::uint8_t* p_;
};

// Mirror of TFixedReader: each call stores one field and moves p_ past it, so the order of the
// calls alone decides the offsets.
class TFixedWriter {
 public:
  explicit TFixedWriter(std::uint8_t* p) : p_(p) {}
  void U8(std::uint8_t v) { *p_++ = v; }
  void U16(std::uint16_t v) {
    PutUInt16LE(p_, v);
    p_ += 2;
  }
  void U32(std::uint32_t v) {
    PutUInt32LE(p_, v);
    p_ += 4;
  }
  // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and TFixedReader::I32 gives -1
  // back.
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

 private:
  std::uint8_t* p_;
};

}  // namespace

// Fills only the numeric fields; the strings of the record are left as they are. The order of the
// reads is the file layout: fifteen 4-byte fields and one 2-byte field, 62 bytes in all.
void DecodeFixedPart(TSetupDataHeader& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.DirCount = in.I32();
  r.FileCount = in.I32();
  r.IconCount = in.I32();
  r.IniCount = in.I32();
  r.RegCount = in.I32();
  r.InstallDeleteCount = in.I32();
  r.UninstallDeleteCount = in.I32();
  r.RunCount = in.I32();
  r.UninstallRunCount = in.I32();
  // Nine counts of 4 bytes come first, so the text lengths start at offset 36 and the version
  // range at 48.
  r.LicenseTextLen = in.I32();
  r.InfoBeforeTextLen = in.I32();
  r.InfoAfterTextLen = in.I32();
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.BackColor = in.U32();
  r.Options = in.U16();
}

// Must write the same fields in the same order and widths as the decoder above; swapping two lines
// would still compile but shift values into the wrong fields.
void EncodeFixedPart(const TSetupDataHeader& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.I32(r.DirCount);
  out.I32(r.FileCount);
  out.I32(r.IconCount);
  out.I32(r.IniCount);
  out.I32(r.RegCount);
  out.I32(r.InstallDeleteCount);
  out.I32(r.UninstallDeleteCount);
  out.I32(r.RunCount);
  out.I32(r.UninstallRunCount);
  out.I32(r.LicenseTextLen);
  out.I32(r.InfoBeforeTextLen);
  out.I32(r.InfoAfterTextLen);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U32(r.BackColor);
  out.U16(r.Options);
}

// 9 bytes: the version range at 0 and 4, the flags at 8.
void DecodeFixedPart(TDirItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.Flags = in.U8();
}

void EncodeFixedPart(const TDirItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U8(r.Flags);
}

// 43 bytes: ten 4-byte values, then three single bytes at offsets 40, 41 and 42.
void DecodeFixedPart(TFileItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  // Low half first, so the two halves together form one little-endian 64-bit value at offset 8.
  r.FileTime.dwLowDateTime = in.U32();
  r.FileTime.dwHighDateTime = in.U32();
  r.VersionMS = in.I32();
  r.VersionLS = in.I32();
  r.UncompressedSize = in.I32();
  r.CompressedSize = in.I32();
  r.Adler = in.U32();
  r.Attributes = in.U32();
  r.CopyMode = in.U8();
  r.Flags = in.U8();
  r.Flags2 = in.U8();
}

void EncodeFixedPart(const TFileItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U32(r.FileTime.dwLowDateTime);
  out.U32(r.FileTime.dwHighDateTime);
  out.I32(r.VersionMS);
  out.I32(r.VersionLS);
  out.I32(r.UncompressedSize);
  out.I32(r.CompressedSize);
  out.U32(r.Adler);
  out.U32(r.Attributes);
  out.U8(r.CopyMode);
  out.U8(r.Flags);
  out.U8(r.Flags2);
}

// 12 bytes without a version range: whether this entry is kept depends on the file entry of the
// same index.
void DecodeFixedPart(TFileDataItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.FirstSlice = in.I32();
  r.LastSlice = in.I32();
  r.StartOffset = in.I32();
}

void EncodeFixedPart(const TFileDataItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.I32(r.FirstSlice);
  out.I32(r.LastSlice);
  out.I32(r.StartOffset);
}

// 13 bytes; the signed IconIndex at offset 8 pushes the flags to 12.
void DecodeFixedPart(TIconItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.IconIndex = in.I32();
  r.Flags = in.U8();
}

void EncodeFixedPart(const TIconItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.I32(r.IconIndex);
  out.U8(r.Flags);
}

void DecodeFixedPart(TIniItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.Flags = in.U8();
}

void EncodeFixedPart(const TIniItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U8(r.Flags);
}

// 14 bytes. RootKey is read unsigned because the predefined keys have the top bit set, such as
// 0x80000002.
void DecodeFixedPart(TRegItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.RootKey = in.U32();
  r.ValueType = in.U8();
  r.Flags = in.U8();
}

void EncodeFixedPart(const TRegItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U32(r.RootKey);
  out.U8(r.ValueType);
  out.U8(r.Flags);
}

// Serves both delete lists, since they share one record type; DeleteKind is the raw byte at offset
// 8.
void DecodeFixedPart(TDeleteItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.DeleteKind = in.U8();
}

void EncodeFixedPart(const TDeleteItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U8(r.DeleteKind);
}

void DecodeFixedPart(TRunItem& r, const std::uint8_t* fixed) {
  TFixedReader in(fixed);
  r.MinVersion = in.U32();
  r.BeforeVersion = in.U32();
  r.Flags = in.U8();
}

// Writes 9 bytes and, like the other encoders, leaves the strings to be written elsewhere.
void EncodeFixedPart(const TRunItem& r, std::uint8_t* fixed) {
  TFixedWriter out(fixed);
  out.U32(r.MinVersion);
  out.U32(r.BeforeVersion);
  out.U8(r.Flags);
}
