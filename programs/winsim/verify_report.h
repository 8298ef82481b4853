// winsim verify's result: the table per profile with the lines behind it, or JSON for CI.
#pragma once

#include <vector>

#include "programs/winsim/verify_result.h"

void PrintVerifyTable(const std::vector<TProfileCheck>& checks);
void PrintVerifyJson(const std::vector<TProfileCheck>& checks, bool clean);
