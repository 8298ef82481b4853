// Data slice layout: streams crossing slice ends, the slice headers, and the single file's
// two offsets.
#include "programs/mksetup/slices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "programs/mksetup/package.h"
#include "programs/mksetup/unpack.h"
#include "setup/setupdata.h"
#include "zlibio/bytesource.h"

namespace {

std::string Stream(size_t size, char fill) {
  std::string s = "zlb\x1A";
  s.append(size - 4, fill);
  return s;
}

std::uint32_t SliceSizeField(const std::string& slice) {
  return static_cast<std::uint8_t>(slice[8]) | static_cast<std::uint8_t>(slice[9]) << 8 |
         static_cast<std::uint8_t>(slice[10]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(slice[11])) << 24;
}

// Reads a stream back the way the installer does: from StartOffset in FirstSlice, going on at
// byte 12 of the next slice, never past LastSlice.
std::string Follow(const mksetup::TSliceSet& set, const TFileDataItem& place, size_t size) {
  std::string out;
  int slice = place.FirstSlice;
  size_t pos = place.StartOffset;
  while (out.size() < size) {
    const std::string& bytes = set.Slices.at(slice - 1);
    size_t take = std::min(size - out.size(), bytes.size() - pos);
    out.append(bytes, pos, take);
    if (out.size() < size) {
      EXPECT_LT(slice, place.LastSlice) << "stream runs past its last slice";
      if (slice >= place.LastSlice) break;
      ++slice;
      pos = 12;
    }
  }
  EXPECT_EQ(slice, place.LastSlice) << "LastSlice is not where the stream ends";
  return out;
}

struct TLayoutCase {
  std::uint32_t sliceSize;
  std::vector<size_t> streams;
  std::vector<TFileDataItem> places;  // FirstSlice, LastSlice, StartOffset
  std::vector<size_t> sliceSizes;
};

TEST(LayoutSlices, PlacesStreamsAcrossSliceEnds) {
  const TLayoutCase cases[] = {
      // A crosses into slice 2; B fills slice 2 exactly (and ends there); C starts slice 3.
      {20, {10, 6, 5}, {{1, 2, 12}, {2, 2, 14}, {3, 3, 12}}, {20, 20, 17}},
      // Room for the ID but not one data byte: the stream moves to the next slice.
      {24, {8, 9}, {{1, 1, 12}, {2, 2, 12}}, {20, 21}},
      // A stream ending exactly at a slice end keeps LastSlice on that slice.
      {20, {8, 8}, {{1, 1, 12}, {2, 2, 12}}, {20, 20}},
      // One long stream over four slices of the smallest size.
      {17, {20}, {{1, 4, 12}}, {17, 17, 17, 17}},
      // No limit: one slice.
      {0, {100, 5}, {{1, 1, 12}, {1, 1, 112}}, {117}},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE("case " + std::to_string(n));
    const TLayoutCase& c = cases[n];
    std::vector<std::string> streams;
    for (size_t i = 0; i < c.streams.size(); ++i)
      streams.push_back(Stream(c.streams[i], 'a' + i));
    mksetup::TSliceSet set = mksetup::LayoutSlices(streams, c.sliceSize);
    ASSERT_EQ(set.Places.size(), c.places.size());
    for (size_t i = 0; i < c.places.size(); ++i) {
      EXPECT_EQ(set.Places[i].FirstSlice, c.places[i].FirstSlice) << "stream " << i;
      EXPECT_EQ(set.Places[i].LastSlice, c.places[i].LastSlice) << "stream " << i;
      EXPECT_EQ(set.Places[i].StartOffset, c.places[i].StartOffset) << "stream " << i;
      EXPECT_EQ(Follow(set, set.Places[i], streams[i].size()), streams[i]) << "stream " << i;
    }
    ASSERT_EQ(set.Slices.size(), c.sliceSizes.size());
    for (size_t i = 0; i < c.sliceSizes.size(); ++i)
      EXPECT_EQ(set.Slices[i].size(), c.sliceSizes[i]);
  }
}

TEST(LayoutSlices, ManyStreamsReassembleAndHeadersMatchSizes) {
  std::mt19937 random(17);
  for (std::uint32_t sliceSize : {17u, 18u, 31u, 100u, 4096u}) {
    SCOPED_TRACE(sliceSize);
    std::vector<std::string> streams;
    for (int i = 0; i < 40; ++i) {
      std::string s = "zlb\x1A";
      size_t size = 1 + random() % 300;
      for (size_t k = 0; k < size; ++k)
        s.push_back(static_cast<char>(random()));
      streams.push_back(s);
    }
    mksetup::TSliceSet set = mksetup::LayoutSlices(streams, sliceSize);
    for (size_t i = 0; i < set.Slices.size(); ++i) {
      const std::string& slice = set.Slices[i];
      EXPECT_EQ(slice.substr(0, 8), std::string("qdska32\x1A"));
      EXPECT_EQ(SliceSizeField(slice), slice.size());
      EXPECT_LE(slice.size(), sliceSize);
      EXPECT_GT(slice.size(), 12u) << "slice " << i + 1 << " holds no data";
    }
    for (size_t i = 0; i < streams.size(); ++i) {
      const TFileDataItem& place = set.Places[i];
      // The ID lies wholly in the first slice, with at least one data byte after it.
      EXPECT_LE(place.StartOffset + 5u, set.Slices[place.FirstSlice - 1].size());
      EXPECT_EQ(Follow(set, place, streams[i].size()), streams[i]) << "stream " << i;
    }
  }
}

TEST(LayoutSlices, RefusesSlicesTooSmallForAStream) {
  EXPECT_THROW(mksetup::LayoutSlices({Stream(10, 'a')}, 16), Exception);
  EXPECT_TRUE(mksetup::LayoutSlices({}, 100).Slices.empty());
}

TEST(SingleFile, OffsetsLocateTheSetupDataAndEveryStream) {
  mksetup::TPackage package;
  package.Data.Header.ProductName = "single";
  TFileItem item;
  item.DestName = "{app}\\one.txt";
  item.MinVersion = 0x04000400;
  package.AddFile(item, "first file's contents");
  item.DestName = "{app}\\two.txt";
  package.AddFile(item, std::string(5000, 'z'));
  const std::string prefix = "MZ stand-in program image" + std::string(1000, '\x90');
  mksetup::TSingleFile single =
      mksetup::BuildSingleFile(package, prefix, mksetup::TBlockMode::Deflated);

  EXPECT_EQ(single.SetupDataOffset, prefix.size());
  EXPECT_EQ(single.Bytes.substr(0, prefix.size()), prefix);
  EXPECT_EQ(single.Bytes.substr(single.SetupDataOffset, 8), std::string("q111-32\x1A"));
  TMemorySource source(single.Bytes);
  auto read = ReadSetupData(source, single.SetupDataOffset, {true, 0x0400});
  // The data area begins right after the setup data; the first stream at its start.
  EXPECT_EQ(single.FileDataOffset, source.Position());
  ASSERT_EQ(read->FileDataEntries.size(), 2u);
  EXPECT_EQ(read->FileDataEntries[0]->StartOffset, 0);

  std::string dir = testing::TempDir() + "/mksetup-single";
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  std::string path = dir + "/SETUP.BIN";
  std::ofstream(path, std::ios::binary) << single.Bytes;
  const mksetup::TFileDataSource data{path, single.FileDataOffset};
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(mksetup::UnpackFile(data, *read->FileEntries[i], *read->FileDataEntries[i]),
              package.FileContents[i].Bytes());
}

}  // namespace
