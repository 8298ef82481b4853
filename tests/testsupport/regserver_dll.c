/* A self-registering test library, built as a host shared object. DllRegisterServer appends
   one line to the file "<own path>.registered" beside the library; DllUnregisterServer
   removes that file. When a file "<own path>.fail" exists, both return E_FAIL and leave
   everything as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define S_OK ((int32_t)0)
#define E_FAIL ((int32_t)0x80004005u)

/* The host path of this library with a suffix; 0 when it cannot be made. */
static int OwnPathWith(const char* suffix, char* out, size_t size) {
  Dl_info info;
  if (dladdr((void*)&OwnPathWith, &info) == 0 || info.dli_fname == NULL) return 0;
  return snprintf(out, size, "%s%s", info.dli_fname, suffix) < (int)size;
}

static int Failing(void) {
  char path[4096];
  return OwnPathWith(".fail", path, sizeof path) && access(path, F_OK) == 0;
}

int32_t DllRegisterServer(void) {
  char path[4096];
  if (Failing() || !OwnPathWith(".registered", path, sizeof path)) return E_FAIL;
  FILE* trace = fopen(path, "a");
  if (trace == NULL) return E_FAIL;
  const int written = fputs("DllRegisterServer\n", trace) >= 0;
  return fclose(trace) == 0 && written ? S_OK : E_FAIL;
}

int32_t DllUnregisterServer(void) {
  char path[4096];
  if (Failing() || !OwnPathWith(".registered", path, sizeof path)) return E_FAIL;
  return unlink(path) == 0 || access(path, F_OK) != 0 ? S_OK : E_FAIL;
}
