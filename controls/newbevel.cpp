// The program's bevel routine.
#include "controls/newbevel.h"

#include <iterator>

#include "forms/graphics/drawedge.h"

namespace {

struct TBevelEdge {
  unsigned edge;
  unsigned flags;
};

const TBevelEdge kBevelEdges[] = {
    {forms::EDGE_RAISED, forms::BF_RECT},
    {forms::EDGE_SUNKEN, forms::BF_RECT},
    {forms::EDGE_RAISED, forms::BF_RECT | forms::BF_SOFT},
    {forms::EDGE_SUNKEN, forms::BF_RECT | forms::BF_SOFT},
    {forms::BDR_RAISEDINNER, forms::BF_RECT},
    {forms::BDR_SUNKENOUTER, forms::BF_RECT},
};

}  // namespace

void DrawBevel(forms::TCanvas& canvas, const forms::TRect& rect, int style) {
  const unsigned index = static_cast<unsigned>(style) & 0x7F;
  // The table has six rows; a larger number would read past it, so it draws nothing.
  if (index >= std::size(kBevelEdges)) return;
  forms::TRect r = rect;
  forms::DrawEdge(canvas, r, kBevelEdges[index].edge, kBevelEdges[index].flags);
}
