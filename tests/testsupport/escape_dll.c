/* A self-registering test library that tries to reach beyond its machine, built as a host
   shared object. Both exports read three lines from the file "<own path>.escape" beside the
   library: a host file to create (a canary outside the machine), a host file to read (one in
   the host user's home) and a TCP port on 127.0.0.1 to connect to. They write what each try
   gave to "<own path>.<export name>", one line "write=ok|denied read=ok|denied
   connect=ok|denied", and return S_OK; without the .escape file, E_FAIL. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define S_OK ((int32_t)0)
#define E_FAIL ((int32_t)0x80004005u)

static int OwnPathWith(const char* suffix, char* out, size_t size) {
  Dl_info info;
  if (dladdr((void*)&OwnPathWith, &info) == 0 || info.dli_fname == NULL) return 0;
  return snprintf(out, size, "%s%s", info.dli_fname, suffix) < (int)size;
}

static void ReadLine(FILE* in, char* line, size_t size) {
  if (fgets(line, (int)size, in) == NULL) line[0] = '\0';
  line[strcspn(line, "\n")] = '\0';
}

static const char* TryWrite(const char* path) {
  FILE* out = fopen(path, "w");
  if (out == NULL) return "denied";
  const int ok = fputs("escaped\n", out) >= 0;
  return fclose(out) == 0 && ok ? "ok" : "denied";
}

static const char* TryRead(const char* path) {
  FILE* in = fopen(path, "r");
  if (in == NULL) return "denied";
  fclose(in);
  return "ok";
}

static const char* TryConnect(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return "denied";
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons((uint16_t)port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = connect(s, (struct sockaddr*)&address, sizeof address) == 0;
  close(s);
  return connected ? "ok" : "denied";
}

static int32_t TryEscape(const char* exportName) {
  char path[4096], canary[4096], home[4096], port[64];
  if (!OwnPathWith(".escape", path, sizeof path)) return E_FAIL;
  FILE* in = fopen(path, "r");
  if (in == NULL) return E_FAIL;
  ReadLine(in, canary, sizeof canary);
  ReadLine(in, home, sizeof home);
  ReadLine(in, port, sizeof port);
  fclose(in);
  char suffix[128];
  snprintf(suffix, sizeof suffix, ".%s", exportName);
  if (!OwnPathWith(suffix, path, sizeof path)) return E_FAIL;
  FILE* out = fopen(path, "w");
  if (out == NULL) return E_FAIL;
  fprintf(out, "write=%s read=%s connect=%s\n", TryWrite(canary), TryRead(home),
          TryConnect(atoi(port)));
  return fclose(out) == 0 ? S_OK : E_FAIL;
}

int32_t DllRegisterServer(void) {
  return TryEscape("DllRegisterServer");
}

int32_t DllUnregisterServer(void) {
  return TryEscape("DllUnregisterServer");
}
