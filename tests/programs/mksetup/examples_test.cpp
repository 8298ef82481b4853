// The bundled examples build to exactly the bytes they always have: the setup data format and
// the packing of the files do not change by one byte. The checksums are the SHA-256 sums of
// the files that `mksetup` wrote for examples/demo and examples/multidisk before the records
// came to list their fields once (`sha256sum` gives the same); the demo's setup data since its
// help file became hidden instead of read-only. The deflated streams are
// zlib's level 9 output, which the Debian zlib keeps stable; should a different zlib ever
// compress otherwise, the stored builds (no compression) still hold.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/mksetup/description.h"
#include "programs/mksetup/output.h"
#include "programs/mksetup/package.h"

namespace {

std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text += hex;
  }
  return text;
}

enum class TBuild { AsDescribed, Stored, SingleFile };

struct TExampleCase {
  const char* Description;  // below examples/
  TBuild Build;
  std::vector<std::pair<std::string, std::string>> Files;  // relative path, SHA-256
};

std::vector<std::pair<std::string, std::string>> BuildExample(const TExampleCase& c) {
  mksetup::TDescription desc =
      mksetup::ReadDescription(std::string(ANZHUANG_SOURCE_DIR) + "/examples/" + c.Description);
  if (c.Build == TBuild::SingleFile)
    return {{"SETUP.BIN",
             Sha256(mksetup::BuildSingleFile(desc.Package, "", desc.Output.Build.Mode).Bytes)}};
  if (c.Build == TBuild::Stored) desc.Output.Build.Mode = mksetup::TBlockMode::Stored;
  std::vector<std::pair<std::string, std::string>> files;
  for (const mksetup::TOutputItem& item : mksetup::PlanOutput(
           mksetup::BuildPackage(desc.Package, desc.Output.Build), desc.Output.Layout))
    files.emplace_back(item.RelPath, Sha256(item.Bytes));
  return files;
}

TEST(Examples, BuildToTheSameBytesAsEver) {
  const TExampleCase cases[] = {
      {"demo/demo.json",
       TBuild::AsDescribed,
       {{"SETUP.0", "3605a793172a505d6af3b75dc6b0504f474c55d780d560ee636374d9dbee23ba"},
        {"SETUP.1", "ac91123a5a47b55edec9f765cd1203264021903ca398299167311b9f6c825369"}}},
      {"demo/demo.json",
       TBuild::Stored,
       {{"SETUP.0", "4198e6449c9319812840de67b66a4e7c717f6c02794b3eb97d32c47395f71ce0"},
        {"SETUP.1", "f7c092d82aaba1868c762f4e36850d3161bbabc10a0a3b80b23cefe259d327a7"}}},
      {"demo/demo.json",
       TBuild::SingleFile,
       {{"SETUP.BIN", "f661a80038a45bcbd839c98c43472839d9c4b0aef57093c753a1d91b522c13de"}}},
      {"multidisk/multidisk.json",
       TBuild::AsDescribed,
       {{"DISK1/SETUP.0", "89ced19716dd6185164f6a336f9c1cacd306f18fcb4e9f6d30b659b23697751f"},
        {"DISK1/SETUP.1", "fd08ae625faa54a0ae8f84043ddd3d157054d0081bc2007c995ab7c44a5c391c"},
        {"DISK2/SETUP.2", "c141c35b306261d56c5b93309f2f63e259c2c5474729e8286f70829335edc362"},
        {"DISK3/SETUP.3", "1e56e8d762b377a83fe8a4be95aa44ef965de9cac4aec5229c94ae9a84617eb8"},
        {"DISK4/SETUP.4", "91b5af484dd929ddd833ca58de9128a1a1ef5e49476c820237b153aba5d8e70d"}}},
  };
  for (const TExampleCase& c : cases) {
    SCOPED_TRACE(std::string(c.Description) + (c.Build == TBuild::Stored       ? " stored"
                                               : c.Build == TBuild::SingleFile ? " single file"
                                                                               : ""));
    EXPECT_EQ(BuildExample(c), c.Files);
  }
}

}  // namespace
