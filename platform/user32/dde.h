// The DDE management library's client side (DDEML): instances, string handles, conversations
// with the services of the emulated machine (Program Manager, "PROGMAN") and execute and
// request transactions. Handles belong to their instance and are freed with it.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

namespace win {

struct HCONV__;
struct HSZ__;
struct HDDEDATA__;
using HCONV = HCONV__*;
using HSZ = HSZ__*;
using HDDEDATA = HDDEDATA__*;
using LPBYTE = BYTE*;
using ULONG_PTR = std::uintptr_t;

// The instance's callback. A client-only instance is never asked to serve anything here; it
// is kept as DDEML keeps it (and must not be null).
using PFNCALLBACK = HDDEDATA (*)(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA hdata, ULONG_PTR dwData1, ULONG_PTR dwData2);

// Error codes of DdeInitializeA and DdeGetLastError.
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_LOW_MEMORY = 0x4007;
constexpr UINT DMLERR_MEMORY_ERROR = 0x4008;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_POSTMSG_FAILED = 0x400C;
constexpr UINT DMLERR_REENTRANCY = 0x400D;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;
constexpr UINT DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr UINT DMLERR_UNFOUND_QUEUE_ID = 0x4011;

// Transaction types.
constexpr UINT XCLASS_BOOL = 0x1000;
constexpr UINT XCLASS_DATA = 0x2000;
constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XCLASS_NOTIFICATION = 0x8000;
constexpr UINT XTYPF_NOBLOCK = 0x0002;
constexpr UINT XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
constexpr UINT XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr UINT XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr UINT XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;

// DdeInitializeA flags.
constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD APPCMD_FILTERINITS = 0x00000020;

// Code pages of string handles; 0 means CP_WINANSI.
constexpr int CP_WINANSI = 1004;
constexpr int CP_WINUNICODE = 1200;

// Clipboard format of text (code page 936, ending with a NUL).
constexpr UINT CF_TEXT = 1;

// Status bit of a positive acknowledgement (the *pdwResult of an execute).
constexpr DWORD DDE_FACK = 0x8000;
// The time-out value of an asynchronous transaction, which this DDEML does not offer.
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

struct CONVCONTEXT {
  UINT cb = sizeof(CONVCONTEXT);
  UINT wFlags = 0;
  UINT wCountryID = 0;
  int iCodePage = CP_WINANSI;
  DWORD dwLangID = 0;
  DWORD dwSecurity = 0;
};
using PCONVCONTEXT = CONVCONTEXT*;

// Makes a new instance in *idInst (which must be 0: an instance is not re-initialised here).
// Returns DMLERR_NO_ERROR, or DMLERR_INVALIDPARAMETER for a null idInst, a non-zero *idInst or
// a null callback.
UINT DdeInitializeA(DWORD* idInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
// Ends the instance: its conversations, string handles and data handles are freed.
BOOL DdeUninitialize(DWORD idInst);

// The instance's last error, which is then reset to DMLERR_NO_ERROR. Every transaction sets
// it, to DMLERR_NO_ERROR when it succeeds. DMLERR_DLL_NOT_INITIALIZED for an unknown instance.
UINT DdeGetLastError(DWORD idInst);

// A string handle for a text of at most 255 bytes (code page CP_WINANSI or 0); the same text
// (compared without regard to case) gives the same handle, counted once more. Returns 0 with
// DMLERR_INVALIDPARAMETER for a null, empty or too long text or another code page.
HSZ DdeCreateStringHandleA(DWORD idInst, const char* psz, int iCodePage);
// Drops one count of the handle; the handle goes with its last count.
BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);

// Opens a conversation with a service of the machine (those of ddeserver.h; Program
// Manager's service and topic are both "PROGMAN"; a 0 handle matches any name). Returns 0
// with DMLERR_NO_CONV_ESTABLISHED when no such service runs (Program Manager does not when
// the machine's profile says so), DMLERR_INVALIDPARAMETER for a handle that is not the
// instance's or a context whose cb is wrong.
HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC);
BOOL DdeDisconnect(HCONV hConv);

// A synchronous transaction on the conversation:
// - XTYP_EXECUTE: pData holds the command text (cbData bytes, up to the first NUL); returns
//   TRUE as a handle when the service carried it out, 0 with DMLERR_NOTPROCESSED when it
//   refused. *pdwResult (may be null) gets DDE_FACK or 0.
// - XTYP_REQUEST: asks for hszItem in format wFmt; returns a data handle owned by the
//   instance, or 0 with DMLERR_NOTPROCESSED when the service has no such item or format.
// A service slower than dwTimeout milliseconds (the profile's "ddeDelayMs") fails the
// transaction with DMLERR_EXECACKTIMEOUT or DMLERR_DATAACKTIMEOUT. Bad arguments give
// DMLERR_INVALIDPARAMETER; TIMEOUT_ASYNC is not offered (DMLERR_INVALIDPARAMETER).
HDDEDATA DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                              UINT wType, DWORD dwTimeout, DWORD* pdwResult);

// The bytes of a data handle (the text and its NUL for CF_TEXT) and their count in
// *pcbDataSize (may be null); null with DMLERR_INVALIDPARAMETER for an unknown handle.
LPBYTE DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize);
BOOL DdeUnaccessData(HDDEDATA hData);
// Frees a data handle; the pointer of DdeAccessData is then no longer valid.
BOOL DdeFreeDataHandle(HDDEDATA hData);

}  // namespace win
